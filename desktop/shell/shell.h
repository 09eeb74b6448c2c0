// The desktop shell's start-up, shared by the product executable and the window tests' driver.
#pragma once

#include <functional>

#include "platform.h"

namespace kuv::desktop {

// The shell's fixed configuration, with the icons built into the executable.
AppConfig shellConfig();

// Starts the platform, serves the page store on the shell's scheme, opens the window and runs
// until it is closed. A failure to start is written to standard error as
// "failed to start KUV desktop: <reason>" and gives status 101. afterWindow, when given, runs once
// the window exists (the tests' driver hooks in there).
int runShell(const AppConfig& config, const std::function<void()>& afterWindow = {});

}  // namespace kuv::desktop
