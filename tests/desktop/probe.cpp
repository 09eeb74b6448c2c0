// kyrtavo-probe: the desktop shell exactly as the product starts it, plus a line protocol on its
// standard input for the window tests. Once the page has loaded, each input line is the body of
// an async JavaScript function run in the page; its result comes back on standard output as one
// line of JSON (or "ERROR: reason"). The product executable itself takes no input or options.
#include <gio/gio.h>

#include <cstdio>
#include <string>

#include "platform_gtk.h"
#include "shell.h"

namespace {

GIOChannel* input = nullptr;

void reply(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

gboolean onInput(GIOChannel* channel, GIOCondition, gpointer);

void onScriptDone(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    reply(std::string("ERROR: ") + (error ? error->message : "no result"));
    g_clear_error(&error);
  } else {
    gchar* json = jsc_value_is_undefined(value) ? g_strdup("null") : jsc_value_to_json(value, 0);
    reply(json ? json : "null");
    g_free(json);
    g_object_unref(value);
  }
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), onInput, nullptr);
}

// One script at a time: the next line is read when the previous one has answered.
gboolean onInput(GIOChannel* channel, GIOCondition, gpointer) {
  gchar* line = nullptr;
  gsize length = 0;
  GIOStatus status = g_io_channel_read_line(channel, &line, &length, nullptr, nullptr);
  if (status != G_IO_STATUS_NORMAL || !line) {
    g_free(line);
    if (status == G_IO_STATUS_EOF) gtk_window_close(kuv::desktop::gtkMainWindow());
    return status == G_IO_STATUS_AGAIN ? TRUE : FALSE;
  }
  webkit_web_view_call_async_javascript_function(kuv::desktop::gtkWebView(), line, -1, nullptr, nullptr, nullptr,
                                                 nullptr, onScriptDone, nullptr);
  g_free(line);
  return FALSE;
}

void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  static bool started = false;
  if (event != WEBKIT_LOAD_FINISHED || started) return;
  started = true;
  reply("loaded");
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP), onInput, nullptr);
}

}  // namespace

int main() {
  input = g_io_channel_unix_new(0);
  return kuv::desktop::runShell(kuv::desktop::shellConfig(), [] {
    g_signal_connect(kuv::desktop::gtkWebView(), "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  });
}
