// GTK-only access for the window tests' driver, which scripts the same web view the product shows.
#pragma once

#include <webkit2/webkit2.h>

namespace kuv::desktop {

WebKitWebView* gtkWebView();
GtkWindow* gtkMainWindow();

}  // namespace kuv::desktop
