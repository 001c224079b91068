#include "status/guard/strip_guard.hpp"

#include <libsoup/soup.h>

#include "status/guard/guard_module.hpp"

namespace veltrane {

namespace {

// WebKit's addresses, of which the view's is none before its first load.
std::string_view TextOf(const char* address) { return address == nullptr ? "" : address; }

std::string NewMark() {
  g_autofree char* mark = g_uuid_string_random();
  return mark;
}

}  // namespace

StripGuard::StripGuard(WebKitWebContext* context, std::string service_base_address)
    : m_service_base_address(std::move(service_base_address)),
      m_rule(m_service_base_address),
      m_mark(NewMark()),
      m_extensions_directory(GuardModuleDirectory()) {
  // WebKit's sandbox shows a web process nothing of the program's own folders unless asked.
  webkit_web_context_add_path_to_sandbox(context, m_extensions_directory.c_str(), TRUE);
  m_initialize = Connect<&StripGuard::OnInitializeWebProcessExtensions>(
      context, "initialize-web-process-extensions", this);
}

StripGuard::~StripGuard() {
  m_initialize.Disconnect();
}

// Each web process, the first and any that replaces it, learns the service and the mark.
void StripGuard::OnInitializeWebProcessExtensions(WebKitWebContext* context, gpointer self) {
  auto* guard = static_cast<StripGuard*>(self);
  webkit_web_context_set_web_process_extensions_directory(context,
                                                          guard->m_extensions_directory.c_str());
  webkit_web_context_set_web_process_extensions_initialization_user_data(
      context, g_variant_new(kGuardModuleData, guard->m_service_base_address.c_str(),
                             guard->m_mark.c_str(), guard->m_rule.press_load_at().c_str()));
}

void StripGuard::Load(WebKitWebView* view, const std::string& address) {
  // Confined before the load is asked for: a process started for it learns so at its start.
  if (m_rule.IsPressAddress(address)) {
    m_rule.PressSent(address);
    m_press_load_provisional = true;
  }
  const GObjectPtr<WebKitURIRequest> request(webkit_uri_request_new(address.c_str()));
  if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request.get())) {
    soup_message_headers_replace(headers, kOwnLoadHeader, m_mark.c_str());
  }
  webkit_web_view_load_request(view, request.get());
}

void StripGuard::ShowingAgainComing(WebKitWebView* view) {
  m_showing_again = WithoutFragment(TextOf(webkit_web_view_get_uri(view)));
  webkit_web_view_send_message_to_page(view, webkit_user_message_new(kShownAgainMessage, nullptr),
                                       nullptr, nullptr, nullptr);
}

void StripGuard::LoadChanged(WebKitWebView* view, WebKitLoadEvent event) {
  // Another load took the press's place, or the press's page is in: no redirect is the press's.
  if (event == WEBKIT_LOAD_COMMITTED ||
      (event == WEBKIT_LOAD_STARTED &&
       WithoutFragment(TextOf(webkit_web_view_get_uri(view))) != m_rule.press_load_at())) {
    m_press_load_provisional = false;
  }
}

bool StripGuard::IsOwnLoad(WebKitURIRequest* request) const {
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  const char* mark =
      headers == nullptr ? nullptr : soup_message_headers_get_one(headers, kOwnLoadHeader);
  return mark != nullptr && m_mark == mark;
}

bool StripGuard::MayNavigate(WebKitWebView* view, WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* address = webkit_uri_request_get_uri(request);
  const bool own_load = IsOwnLoad(request);
  if (own_load) m_showing_again.clear();  // a newer load of ours takes its place
  // The showing again comes from bytes already here, and sends nothing.
  if (!m_showing_again.empty() && !webkit_navigation_action_is_redirect(action) &&
      WithoutFragment(TextOf(address)) == m_showing_again) {
    m_showing_again.clear();
    return true;
  }
  const bool redirect = webkit_navigation_action_is_redirect(action) != FALSE;
  // WebKit asks of a redirect once the view's address is already where it leads; a frame's
  // redirect leaves the view's address as it is.
  const bool press_redirect = redirect && m_press_load_provisional &&
                              WithoutFragment(TextOf(webkit_web_view_get_uri(view))) ==
                                  WithoutFragment(TextOf(address));
  const std::string from = press_redirect ? m_rule.press_load_at() : "about:blank";
  if (m_rule.MaySend({.address = address ? address : "",
                      .own_load = own_load,
                      .redirected_from = redirect ? from : std::string_view()})) {
    return true;
  }
  m_refused_redirect = m_refused_redirect || redirect;
  return false;
}

}  // namespace veltrane
