/*
 * Runs the platform set-up steps in the order they depend on each other, then the event loop. Any
 * exception thrown during start-up is shown as a dialog, written to standard error and turned into
 * status 101.
 */
#include "shell.h"

#include <iostream>
#include <stdexcept>

namespace kuv::assets {
StoreTable iconStore();
}

namespace kuv::desktop {

AppConfig shellConfig() {
  AppConfig config;
  config.icons = assets::iconStore();
  return config;
}

int runShell(const AppConfig& config, const std::function<void()>& afterWindow) {
  try {
    startPlatform(config);
    // Each request is looked up in the built-in page store.
    registerSchemeHandler(config, [](std::string_view path) { return assets::serveStored(assets::pageStore(), path); });
    createMainWindow(config);
    if (afterWindow) afterWindow();
  } catch (const std::exception& e) {
    reportStartFailure(e.what());
    std::cerr << "failed to start KUV desktop: " << e.what() << std::endl;
    return 101;
  }
  return runEventLoop();
}

}  // namespace kuv::desktop
