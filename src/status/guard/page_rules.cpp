#include "status/guard/page_rules.hpp"

#include <libsoup/soup.h>
#include <strings.h>

#include <optional>
#include <utility>

#include "status/guard/web_address.hpp"

namespace veltrane {

namespace {

// A reply that the strip shows one line of; anything larger is refused before it is parsed.
constexpr guint64 kLargestPage = 4u * 1024 * 1024;

// Where a notice of ours is loaded; it sends nothing.
bool IsNoticeAddress(const char* address) {
  return address != nullptr && g_ascii_strcasecmp(address, "about:blank") == 0;
}

bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return false;
  const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
  return disposition != nullptr && strncasecmp(disposition, "attachment", 10) == 0;
}

// Why a response is refused, if it is.
std::optional<Refusal> RefusalOf(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  if (IsAttachment(response)) return Refusal::kAttachment;
  if (webkit_uri_response_get_content_length(response) > kLargestPage) return Refusal::kOversized;
  if (!webkit_response_policy_decision_is_mime_type_supported(decision)) {
    return Refusal::kUnsupportedType;
  }
  return std::nullopt;
}

}  // namespace

gboolean PageRules::OnPermissionRequest(WebKitWebView*, WebKitPermissionRequest* request,
                                        gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

bool PageRules::MayNavigate(WebKitNavigationAction* action) {
  // Going back would bring an earlier reply back as the answer, and send its request again.
  if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD) {
    return false;
  }
  const char* address = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A notice of ours is not the load that a press is waiting for.
  if (IsNoticeAddress(address)) return true;
  if (!IsWebAddress(address)) {
    m_notices.ShowNoticeSoon(Refusal::kBlockedScheme);
    return false;
  }
  // Refused here, a request that the guard would refuse leaves the page on view as it is.
  return m_guard.MayNavigate(m_view, action);
}

gboolean PageRules::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self) {
  auto* rules = static_cast<PageRules*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      if (rules->MayNavigate(action)) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      const std::optional<Refusal> refusal = RefusalOf(response_decision);
      if (!refusal) return FALSE;
      webkit_policy_decision_ignore(decision);
      // A refused picture or script inside a reply leaves the reply itself on view.
      if (webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
        rules->m_notices.ShowNoticeSoon(*refusal);
      }
      return TRUE;
    }
  }
  return FALSE;
}

// WebKit's own dialog would sit in the middle of the view, outside the strip where nobody can
// see or answer it, and the page (and every later load) would wait for it. It is answered at
// once as a dismissed dialog (confirm gives false, prompt gives null, leaving a page is allowed),
// and what it said is the reply's answer.
gboolean PageRules::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  auto* rules = static_cast<PageRules*>(self);
  if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
  }
  const char* message = webkit_script_dialog_get_message(dialog);
  if (message != nullptr) rules->m_on_dialog(message);
  return TRUE;
}

void PageRules::OnDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer self) {
  webkit_download_cancel(download);
  static_cast<PageRules*>(self)->m_notices.ShowNoticeSoon(Refusal::kDownload);
}

PageRules::PageRules(WebKitWebView* view, WebKitNetworkSession* session, StripNotices& notices,
                     StripGuard& guard, std::function<void(const std::string&)> on_dialog)
    : m_view(view), m_notices(notices), m_guard(guard), m_on_dialog(std::move(on_dialog)) {
  m_decide_policy = Connect<&PageRules::OnDecidePolicy>(view, "decide-policy", this);
  m_script_dialog = Connect<&PageRules::OnScriptDialog>(view, "script-dialog", this);
  m_permission_request =
      Connect<&PageRules::OnPermissionRequest>(view, "permission-request", nullptr);
  m_download_started = Connect<&PageRules::OnDownloadStarted>(session, "download-started", this);
}

PageRules::~PageRules() {
  m_decide_policy.Disconnect();
  m_script_dialog.Disconnect();
  m_permission_request.Disconnect();
  m_download_started.Disconnect();
}

}  // namespace veltrane
