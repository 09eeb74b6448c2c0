// What the desktop shell needs from a window-shell platform: a few functions, one implementation
// per platform (platform_gtk.cpp: GTK 3 and WebKitGTK; a Windows build adds a WebView2 one of the
// same shape). Each function reports a failure by throwing std::runtime_error with the reason.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "asset_store.h"

namespace kuv::desktop {

// Fixed at build time.
struct AppConfig {
  std::string_view title = "Kyrtavo";
  std::string_view version = "1.0.8";
  // Names the per-user folder where the web view keeps the page's storage.
  std::string_view applicationId = "gr.kyrtavo.Kyrtavo";
  std::string_view windowLabel = "main";
  // The shell's own origin: the page is never opened from a plain file.
  std::string_view scheme = "kyrtavo";
  std::string_view startAddress = "kyrtavo://app/index.html";
  int width = 1360, height = 900;
  int minWidth = 850, minHeight = 600;
  assets::StoreTable icons;  // PNG images, one per size
};

// Answers one request of the web view on the shell's scheme: the request's path (a query or a
// fragment may follow) to the bytes and media type, or nothing for not found.
using AssetAnswerer = std::function<std::optional<assets::Asset>(std::string_view path)>;

// The toolkit and the web view environment, with its persistent data folder.
void startPlatform(const AppConfig& config);
// Every request on config.scheme goes to answer; the scheme counts as a secure origin.
void registerSchemeHandler(const AppConfig& config, AssetAnswerer answer);
// The one window, navigated to the start address.
void createMainWindow(const AppConfig& config);
// Runs until the window is closed; the process's exit status.
int runEventLoop();
// Tells the user, where the platform can, that the shell could not start.
void reportStartFailure(const std::string& reason);

}  // namespace kuv::desktop
