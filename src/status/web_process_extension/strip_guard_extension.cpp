// The guard module that WebKit loads into each web process of the strip. Every request of a
// page, of any frame and any kind, passes its send-request handler before it leaves; the
// handler asks the sending rule, refuses what it refuses, and takes the program's mark off
// whatever goes out. WebSockets, service workers and shared workers never pass that handler,
// and the view turns them off (see strip/web_view_holder.cpp).

#include <webkit/webkit-web-process-extension.h>

#include <map>
#include <optional>
#include <string>

#include "status/guard/guard_module.hpp"
#include "status/guard/sending_rule.hpp"

namespace veltrane {
namespace {

struct Guard {
  SendingRule rule;
  std::string mark;
};

// Set once, when the process starts; a process that was given nothing lets nothing out.
std::optional<Guard> g_guard;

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
  return !g_guard->rule.MaySend({.address = address == nullptr ? "" : address,
                                 .own_load = own_load,
                                 .redirect = redirected_response != nullptr,
                                 .quiet = IsQuiet(page)});
}

gboolean OnUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), kShownAgainMessage) != 0) return FALSE;
  SetQuiet(page);
  return TRUE;
}

void OnPageCreated(WebKitWebProcessExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "send-request", G_CALLBACK(OnSendRequest), nullptr);
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnUserMessage), nullptr);
}

}  // namespace
}  // namespace veltrane

extern "C" G_MODULE_EXPORT void webkit_web_process_extension_initialize_with_user_data(
    WebKitWebProcessExtension* extension, const GVariant* data) {
  using namespace veltrane;
  auto* variant = const_cast<GVariant*>(data);
  if (variant != nullptr && g_variant_is_of_type(variant, G_VARIANT_TYPE(kGuardModuleData))) {
    const char* service = nullptr;
    const char* mark = nullptr;
    g_variant_get(variant, "(&s&s)", &service, &mark);
    g_guard.emplace(Guard{SendingRule(service), mark});
  }
  g_signal_connect(extension, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
