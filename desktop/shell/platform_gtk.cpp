// The window-shell platform on GTK 3 and WebKitGTK.
#include "platform.h"
#include "platform_gtk.h"

#include <gtk/gtk.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace kuv::desktop {

namespace {

// Everything the GTK callbacks need, in one file-wide instance because the scheme, signal and
// policy callbacks are registered with no user data; startPlatform, registerSchemeHandler and
// createMainWindow fill it in that order.
struct State {
  // Created by startPlatform; both the scheme handler and the web view are attached to it, so it
  // must exist before the other two set-up calls.
  WebKitWebContext* context = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  AssetAnswerer answer;
  std::string scheme;
  // Set on the first finished load and never cleared; until then, a terminated web process counts
  // as a failure to start.
  bool pageLoaded = false;
};
State state;

// Takes ownership of a GLib-allocated string, copies it and frees it; null gives an empty string.
std::string ownedString(gchar* text) {
  std::string copy = text ? text : "";
  g_free(text);
  return copy;
}

void answerRequest(WebKitURISchemeRequest* request, gpointer) {
  auto asset = state.answer(webkit_uri_scheme_request_get_path(request));
  WebKitURISchemeResponse* response;
  if (asset) {
    gsize size = asset->bytes.size();
    // The bytes are copied into GLib memory because asset dies when this handler returns, while
    // WebKit may read the stream later.
    GBytes* bytes = g_bytes_new_take(g_memdup2(asset->bytes.data(), size), size);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    webkit_uri_scheme_response_set_content_type(response, std::string(asset->mediaType).c_str());
    // The response keeps its own reference to the stream, and the stream keeps one to the bytes,
    // so dropping ours here does not free them.
    g_object_unref(stream);
    g_bytes_unref(bytes);
  } else {
    // Not found is answered as an empty body with status 404, so the page sees an ordinary missing
    // file.
    GInputStream* stream = g_memory_input_stream_new();
    response = webkit_uri_scheme_response_new(stream, 0);
    webkit_uri_scheme_response_set_status(response, 404, "Not Found");
    g_object_unref(stream);
  }
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

// Decodes each stored PNG into a pixbuf, skipping damaged streams and images the loader rejects;
// the list may be shorter than config.icons or null, and the caller owns it and one reference per
// image.
GList* iconImages(const AppConfig& config) {
  GList* images = nullptr;
  for (const auto& file : config.icons) {
    auto png = assets::decompress(file);
    if (!png) continue;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (loader && gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png->data()), png->size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      // The pixbuf belongs to the loader, which is released just below, so it needs its own
      // reference to stay in the list.
      if (GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader))
        images = g_list_append(images, g_object_ref(image));
    }
    if (loader) g_object_unref(loader);
  }
  return images;
}

// A web process that ends before the page has loaded means the web view could not start.
void onWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  // After the first load, a process end is left to WebKit; only failures at start end the shell
  // here.
  if (state.pageLoaded) return;
  std::string why = reason == WEBKIT_WEB_PROCESS_CRASHED ? "the web view's process crashed at start"
                                                          : "the web view's process ended at start";
  reportStartFailure(why);
  g_printerr("failed to start KUV desktop: %s\n", why.c_str());
  // Status 101 matches runShell's start-failure status; the process leaves without returning to
  // the event loop.
  std::exit(101);
}

bool hasScheme(const char* uri, const std::string& scheme) {
  // Compares without regard to case and requires a colon right after, so "kyrtavox:" does not pass
  // for "kyrtavo"; a null uri gives false.
  return uri && g_ascii_strncasecmp(uri, scheme.c_str(), scheme.size()) == 0 && uri[scheme.size()] == ':';
}

// The window shows the page and nothing else, as a browser tab would keep it: an address of
// another kind (mail, the web) goes to the desktop's own program for it and the page stays, and
// a request for a new window opens none.
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  // Other decision types, such as responses, get WebKit's default handling.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // about, blob and data addresses come from the page itself, so they count as its own and stay in
  // the view.
  bool own = hasScheme(uri, state.scheme) || hasScheme(uri, "about") || hasScheme(uri, "blob") || hasScheme(uri, "data");
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own) return FALSE;
  webkit_policy_decision_ignore(decision);
  // Only a foreign address the user clicked is handed to the desktop; one reached by script is
  // dropped, and any error from opening it is discarded.
  if (!own && webkit_navigation_action_is_user_gesture(action))
    gtk_show_uri_on_window(GTK_WINDOW(state.window), uri, GDK_CURRENT_TIME, nullptr);
  return TRUE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) state.pageLoaded = true;
}

}  // namespace

// Must run first: it initialises GTK and builds the web context the other platform functions use.
void startPlatform(const AppConfig& config) {
  g_set_prgname("kyrtavo");
  g_set_application_name(std::string(config.title).c_str());
  // gtk_init_check reports failure instead of aborting when no display opens; the message names
  // DISPLAY's value or says it is unset.
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    throw std::runtime_error(std::string("cannot open the display") +
                             (display && *display ? std::string(" ") + display : std::string(" (DISPLAY is not set)")));
  }
  std::string id(config.applicationId);
  // Storage goes under the user's data and cache folders, joined with the application id.
  std::string data = ownedString(g_build_filename(g_get_user_data_dir(), id.c_str(), nullptr));
  std::string cache = ownedString(g_build_filename(g_get_user_cache_dir(), id.c_str(), nullptr));
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  if (!manager) throw std::runtime_error("cannot create the web view's data store in " + data);
  state.context = webkit_web_context_new_with_website_data_manager(manager);
  // The context holds its own reference to the manager, so ours is released.
  g_object_unref(manager);
  if (!state.context) throw std::runtime_error("cannot create the web view environment");
}

void registerSchemeHandler(const AppConfig& config, AssetAnswerer answer) {
  state.answer = std::move(answer);
  state.scheme = config.scheme;
  const std::string& scheme = state.scheme;
  // answerRequest gets no user data and reads the answerer and scheme from state, which are set
  // just above.
  webkit_web_context_register_uri_scheme(state.context, scheme.c_str(), answerRequest, nullptr, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(state.context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  // Secure origin status unlocks features limited to secure contexts; CORS-enabled lets the scheme
  // take part in cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void createMainWindow(const AppConfig& config) {
  // A null list, when no icon could be decoded, leaves the default icon as it was.
  if (GList* images = iconImages(config)) {
    gtk_window_set_default_icon_list(images);
    g_list_free_full(images, g_object_unref);
  }
  state.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(state.window, std::string(config.windowLabel).c_str());
  gtk_window_set_role(GTK_WINDOW(state.window), std::string(config.windowLabel).c_str());
  gtk_window_set_title(GTK_WINDOW(state.window), std::string(config.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(state.window), config.width, config.height);
  GdkGeometry limits{};
  limits.min_width = config.minWidth;
  limits.min_height = config.minHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(state.window), nullptr, &limits, GDK_HINT_MIN_SIZE);
  // Closing the window ends gtk_main, so runEventLoop returns.
  g_signal_connect(state.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

  GtkWidget* view = webkit_web_view_new_with_context(state.context);
  if (!view) throw std::runtime_error("cannot create the web view");
  state.view = WEBKIT_WEB_VIEW(view);
  // The page draws plain boxes and text: compositing on the graphics card brings it nothing and
  // costs a few hundred milliseconds of start-up (and some drivers show an empty window).
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(state.view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_widget_set_size_request(view, config.minWidth, config.minHeight);
  // The handlers are connected before the load starts, so the first load event and any early
  // process end are caught.
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(onWebProcessTerminated), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
  gtk_container_add(GTK_CONTAINER(state.window), view);
  // This address is answered through the scheme handler registered earlier.
  webkit_web_view_load_uri(state.view, std::string(config.startAddress).c_str());
  gtk_widget_show_all(state.window);
  gtk_widget_grab_focus(view);
}

// Always 0; the loop has no way here to report a failure.
int runEventLoop() {
  gtk_main();
  return 0;
}

void reportStartFailure(const std::string& reason) {
  // Without a display there is nobody to show a dialog to; standard error carries the reason.
  if (!gdk_display_get_default()) return;
  // The dialog is modal and runs its own loop until closed, so the caller's exit waits for the
  // user.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE,
                                             "Το Kyrtavo δεν μπόρεσε να ξεκινήσει.");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), "Kyrtavo");
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// For the test driver; null before createMainWindow.
WebKitWebView* gtkWebView() { return state.view; }
GtkWindow* gtkMainWindow() { return GTK_WINDOW(state.window); }

}  // namespace kuv::desktop
