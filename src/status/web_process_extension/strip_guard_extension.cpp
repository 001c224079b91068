// The guard module that WebKit loads into each web process of the strip. Every request of a
// page, of any frame and any kind, passes its send-request handler before it leaves; the
// handler asks the sending rule, refuses what it refuses, and takes the program's mark off
// whatever goes out. WebSockets, service workers and shared workers never pass that handler,
// and the view turns them off (see strip/web_view_holder.cpp).

#include <jsc/jsc.h>
#include <webkit/webkit-web-process-extension.h>

#include <map>
#include <optional>
#include <string>

#include "glib/gobject_ptr.hpp"
#include "glib/guarded.hpp"
#include "status/assistive/folded_text.hpp"
#include "status/guard/guard_module.hpp"
#include "status/guard/sending_rule.hpp"
#include "status/strip/gl_driver_preload.hpp"

namespace veltrane {
namespace {

struct Guard {
  SendingRule rule;
  std::string mark;
};

// Set once, when the process starts, and kept for the strip's one page; a process that was
// given nothing lets nothing out.
std::optional<Guard> g_guard;

// WebKit sets up this process's EGL display right after it has loaded this module, on the way
// to the first request; Mesa's driver links meanwhile. Joined as the process ends.
GlDriverPreload g_gl_driver;

// By page, its address while its reply is shown again; the page stays quiet until it leaves it.
std::map<guint64, std::string> g_quiet_on;

bool IsQuiet(WebKitWebPage* page) {
  const auto quiet_on = g_quiet_on.find(webkit_web_page_get_id(page));
  if (quiet_on == g_quiet_on.end()) return false;
  const char* now = webkit_web_page_get_uri(page);
  if (now != nullptr && quiet_on->second == now) return true;
  g_quiet_on.erase(quiet_on);  // the page has gone on elsewhere
  return false;
}

void SetQuiet(WebKitWebPage* page) {
  const char* now = webkit_web_page_get_uri(page);
  g_quiet_on[webkit_web_page_get_id(page)] = now == nullptr ? "" : now;
}

// TRUE refuses the request.
gboolean OnSendRequest(WebKitWebPage* page, WebKitURIRequest* request,
                       WebKitURIResponse* redirected_response, gpointer) {
  if (!g_guard) return TRUE;
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* mark =
      headers == nullptr ? nullptr : soup_message_headers_get_one(headers, kOwnLoadHeader);
  const bool own_load = mark != nullptr && g_guard->mark == mark;
  // The mark is for this machine alone, on every request, whatever becomes of it.
  if (headers != nullptr) soup_message_headers_remove(headers, kOwnLoadHeader);
  if (own_load) g_quiet_on.erase(webkit_web_page_get_id(page));
  const char* address = webkit_uri_request_get_uri(request);
  const char* from =
      redirected_response == nullptr ? nullptr : webkit_uri_response_get_uri(redirected_response);
  return !g_guard->rule.MaySend({.address = address == nullptr ? "" : address,
                                 .own_load = own_load,
                                 .redirected_from = redirected_response == nullptr ? ""
                                                    : from == nullptr           ? "about:blank"
                                                                                : from,
                                 .quiet = IsQuiet(page)});
}

using OwnedValue = GObjectPtr<JSCValue>;

OwnedValue Property(JSCValue* object, const char* name) {
  return OwnedValue(jsc_value_is_object(object) ? jsc_value_object_get_property(object, name)
                                                : nullptr);
}

// What a frame's window shows, with what its frames show (a frameset's page has no text of its
// own). A frame of another site cannot be read: its properties throw, and it adds nothing.
void AppendFrameText(JSCContext* context, JSCValue* window, std::string* text, int depth) {
  const OwnedValue document = Property(window, "document");
  const OwnedValue body = document ? Property(document.get(), "body") : nullptr;
  const OwnedValue shown = body ? Property(body.get(), "innerText") : nullptr;
  if (shown && jsc_value_is_string(shown.get())) {
    g_autofree char* read = jsc_value_to_string(shown.get());
    *text += ' ';
    *text += read;
  }
  jsc_context_clear_exception(context);
  // Frames within frames, no deeper and no more than a strip of one line could ever show.
  if (depth == 8) return;
  const OwnedValue frames = Property(window, "frames");
  const OwnedValue count = frames ? Property(frames.get(), "length") : nullptr;
  const int frame_count =
      count && jsc_value_is_number(count.get()) ? jsc_value_to_int32(count.get()) : 0;
  for (int i = 0; i < frame_count && i < 64; ++i) {
    const OwnedValue frame(jsc_value_object_get_property_at_index(frames.get(), i));
    AppendFrameText(context, frame.get(), text, depth + 1);
  }
  jsc_context_clear_exception(context);
}

// The page's text as it reads on screen, its white space folded. Read through the script
// engine's own interface, in a world of the reader's own where no script of the page can change
// what it reads: no script is compiled or run, so a page without scripts never starts the
// engine's compiler in its process (2–3 MB of it). Cut well past what the window keeps, so that
// a page of megabytes does not cross to it whole.
std::string ReadText(WebKitWebPage* page) {
  static WebKitScriptWorld* const world = webkit_script_world_new_with_name("veltrane-reader");
  // Deprecated in WebKit 2.48 for site isolation, which WebKitGTK does not turn on, with nothing
  // in its place: it stays the one way from a page to its frame's script.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
#pragma GCC diagnostic pop
  if (frame == nullptr) return "";
  const GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
  const OwnedValue window(jsc_context_get_global_object(context.get()));
  std::string text;
  AppendFrameText(context.get(), window.get(), &text, 0);
  g_autofree char* valid = g_utf8_make_valid(text.c_str(), -1);
  return FoldedWhiteSpace(valid, 2 * kLongestReadText + 1);
}

gboolean OnUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  const char* name = webkit_user_message_get_name(message);
  if (g_strcmp0(name, kReadTextMessage) == 0) {
    webkit_user_message_send_reply(
        message,
        webkit_user_message_new(kReadTextMessage, g_variant_new_string(ReadText(page).c_str())));
    return TRUE;
  }
  if (g_strcmp0(name, kShownAgainMessage) != 0) return FALSE;
  SetQuiet(page);
  return TRUE;
}

void OnPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  // Each lives as long as its page.
  g_signal_connect(page, "send-request", G_CALLBACK(Guarded<&OnSendRequest>), nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(Guarded<&OnUserMessage>), nullptr);
}

}  // namespace
}  // namespace veltrane

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* data) {
  using namespace veltrane;
  g_gl_driver.StartOnce();
  auto* variant = const_cast<GVariant*>(data);
  if (variant != nullptr && g_variant_is_of_type(variant, G_VARIANT_TYPE(kGuardModuleData))) {
    const char* service = nullptr;
    const char* mark = nullptr;
    const char* press_load_at = nullptr;
    g_variant_get(variant, "(&s&s&s)", &service, &mark, &press_load_at);
    g_guard.emplace(Guard{SendingRule(service), mark});
    // A process started after a press, for its redirect or in place of one that ended.
    g_guard->rule.Resume(press_load_at);
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(Guarded<&OnPageCreated>), nullptr);
}
