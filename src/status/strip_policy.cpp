#include "status/strip_policy.hpp"

#include <libsoup/soup.h>

#include <strings.h>

namespace veltrane {

namespace {

// A reply that the strip shows one line of; anything larger is refused before it is parsed.
constexpr guint64 kLargestPage = 4u * 1024 * 1024;

bool MayNavigateTo(const char* address) {
  if (address == nullptr) return false;
  return g_ascii_strncasecmp(address, "http://", 7) == 0 ||
         g_ascii_strncasecmp(address, "https://", 8) == 0 ||
         g_ascii_strcasecmp(address, "about:blank") == 0;
}

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return false;
  const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
  return disposition != nullptr && strncasecmp(disposition, "attachment", 10) == 0;
}

gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action =
          webkit_navigation_policy_decision_get_navigation_action(
              WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      if (!MayNavigateTo(webkit_uri_request_get_uri(request))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      WebKitURIResponse* response =
          webkit_response_policy_decision_get_response(response_decision);
      if (!webkit_response_policy_decision_is_mime_type_supported(response_decision) ||
          IsAttachment(response) || webkit_uri_response_get_content_length(response) > kLargestPage) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// WebKit's own dialog would sit in the middle of the view, outside the strip where nobody can
// see or answer it, and the page (and every later load) would wait for it. It is answered at
// once as a dismissed dialog: confirm gives false, prompt gives null, leaving a page is allowed.
gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  }
  return TRUE;
}

gboolean OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

// A page that keeps the web process from answering is ended; the next load starts a new one.
void OnResponsivenessChanged(WebKitWebView* view, GParamSpec*, gpointer) {
  if (!webkit_web_view_get_is_web_process_responsive(view)) {
    webkit_web_view_terminate_web_process(view);
  }
}

void OnDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer) {
  webkit_download_cancel(download);
}

}  // namespace

StripPolicy::StripPolicy(WebKitWebView* view, WebKitNetworkSession* session)
    : m_view(view), m_session(session) {
  m_decide_policy_id = g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
  m_script_dialog_id = g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
  m_responsiveness_id = g_signal_connect(view, "notify::is-web-process-responsive",
                                         G_CALLBACK(OnResponsivenessChanged), nullptr);
  m_permission_id =
      g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
  m_download_id =
      g_signal_connect(session, "download-started", G_CALLBACK(OnDownloadStarted), nullptr);
}

StripPolicy::~StripPolicy() {
  g_signal_handler_disconnect(m_view, m_decide_policy_id);
  g_signal_handler_disconnect(m_view, m_script_dialog_id);
  g_signal_handler_disconnect(m_view, m_responsiveness_id);
  g_signal_handler_disconnect(m_view, m_permission_id);
  g_signal_handler_disconnect(m_session, m_download_id);
}

}  // namespace veltrane
