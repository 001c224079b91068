#include "status/strip_policy.hpp"

#include <libsoup/soup.h>
#include <strings.h>

#include <utility>

#include "status/glib_source.hpp"
#include "status/load_failure.hpp"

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

}  // namespace

gboolean StripPolicy::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      WebKitURIRequest* request = webkit_navigation_action_get_request(action);
      if (MayNavigateTo(webkit_uri_request_get_uri(request))) return FALSE;
      webkit_policy_decision_ignore(decision);
      policy->ShowNoticeSoon(Refusal::kBlockedScheme);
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
        policy->ShowNoticeSoon(*refusal);
      }
      return TRUE;
    }
  }
  return FALSE;
}

void StripPolicy::OnDownloadStarted(WebKitNetworkSession*, WebKitDownload* download,
                                    gpointer self) {
  webkit_download_cancel(download);
  static_cast<StripPolicy*>(self)->ShowNoticeSoon(Refusal::kDownload);
}

void StripPolicy::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  if (event == WEBKIT_LOAD_STARTED) {
    policy->m_load_unanswered = true;
    policy->m_load_not_started.reset();
    policy->m_failure_ends_next = false;
  }
  // Not at the commit: a page committed is not yet drawn, and a web process that ends before
  // the load finishes leaves the earlier page's picture in the strip (WebKit 2.54 ends it so on
  // a page that starts a view transition).
  if (event == WEBKIT_LOAD_FINISHED) {
    policy->m_load_unanswered = false;
    if (!std::exchange(policy->m_failure_ends_next, false)) policy->Answered();
  }
}

gboolean StripPolicy::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error,
                                   gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  policy->m_load_unanswered = false;
  policy->m_failure_ends_next = true;
  std::string line = FailureLine(error, address);
  // Stopped by us for want of an answer; a load cancelled by a newer one says nothing.
  if (std::exchange(policy->m_ended_for_no_answer, false) &&
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    line = NoAnswerLine(address);
  }
  if (!line.empty()) policy->ShowNoticeSoon(line);
  // Never the engine's own error page: its message is English, whatever the user's language.
  return TRUE;
}

void StripPolicy::OnLoadingChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  // WebKit drops a redirect to another scheme (data:, say) before any policy hears of it: the
  // load ends with neither a page nor a failure, and the earlier page would stay. A load that
  // fails stops loading just before it reports the failure, so the check waits for that.
  if (webkit_web_view_is_loading(view) || !policy->m_load_unanswered) return;
  if (policy->m_unanswered_check == 0) {
    policy->m_unanswered_check = g_idle_add(&StripPolicy::CheckUnansweredLoad, policy);
  }
}

gboolean StripPolicy::CheckUnansweredLoad(gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  policy->m_unanswered_check = 0;
  if (policy->m_load_unanswered && !webkit_web_view_is_loading(policy->m_view)) {
    policy->m_load_unanswered = false;
    if (!policy->m_pending_notice) policy->ShowNoticeSoon(Refusal::kBlockedScheme);
  }
  return G_SOURCE_REMOVE;
}

// A page that keeps the web process from answering is ended. WebKit finds that out when a new
// load goes unanswered, and that load, which the stuck process never started, is asked for
// again in a fresh one. Without one, what the strip showed went with the process (a reply too
// large to lay out, say, or one still being taken in), and a notice says so.
void StripPolicy::OnResponsivenessChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  if (webkit_web_view_get_is_web_process_responsive(view)) return;
  auto* policy = static_cast<StripPolicy*>(self);
  const bool repeats = policy->m_load_not_started.has_value();
  policy->RepeatLoadNotStartedSoon();
  webkit_web_view_terminate_web_process(view);
  if (!repeats) policy->ShowNoticeSoon(Refusal::kViewStuck);
}

void StripPolicy::OnWebProcessTerminated(WebKitWebView*,
                                         WebKitWebProcessTerminationReason reason,
                                         gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  const bool unanswered = policy->m_load_unanswered;
  policy->m_load_unanswered = false;
  // A load asked for just before WebKit heard that the process had ended went to the dead
  // process and would be lost without a word. Its answer is what the strip owes, not a word
  // about the process.
  if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API && policy->m_load_not_started) {
    policy->RepeatLoadNotStartedSoon();
    return;
  }
  // Whether it was on view yet or not, a page that took the web process past the strip's
  // memory limit was a reply too large to show.
  if (reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT) {
    policy->ShowNoticeSoon(Refusal::kOversized);
    return;
  }
  // A web process ended by us makes way for a load that follows at once. One that ends by
  // itself during a load (WebKit ends it when a reply redirects to a local file, or when a page
  // starts a view transition that it cannot draw) would leave the earlier page's picture in the
  // strip.
  if (unanswered && reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
    policy->ShowNoticeSoon(Refusal::kViewEnded);
  }
}

void StripPolicy::ShowNoticeSoon(Refusal refusal) { ShowNoticeSoon(RefusalLine(refusal)); }

void StripPolicy::ShowNoticeSoon(const std::string& line) {
  m_pending_notice = line;
  if (m_notice_source == 0) m_notice_source = g_idle_add(&StripPolicy::ShowPendingNotice, this);
}

void StripPolicy::Answered() {
  StopSource(m_no_answer_source);
  if (!std::exchange(m_awaiting, false)) return;
  if (m_awaiting_listener) m_awaiting_listener(false);
}

// WebKit waits for ever on a server that took the request and never answers; the user would
// wait with it, with nothing to tell them why.
gboolean StripPolicy::EndUnansweredLoad(gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  policy->m_no_answer_source = 0;
  if (webkit_web_view_is_loading(policy->m_view)) {
    policy->m_ended_for_no_answer = true;
    webkit_web_view_stop_loading(policy->m_view);
  } else {
    policy->ShowNoticeSoon(NoAnswerLine(webkit_web_view_get_uri(policy->m_view)));
  }
  return G_SOURCE_REMOVE;
}

gboolean StripPolicy::ShowPendingNotice(gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  policy->m_notice_source = 0;
  if (policy->m_pending_notice) {
    const std::string page = NoticePage(*policy->m_pending_notice);
    policy->m_pending_notice.reset();
    webkit_web_view_load_html(policy->m_view, page.c_str(), nullptr);
  }
  return G_SOURCE_REMOVE;
}

void StripPolicy::RepeatLoadNotStartedSoon() {
  // It never started in the process that is going, so it sent nothing: asking once more sends
  // it once.
  m_lost_load = std::exchange(m_load_not_started, std::nullopt);
  if (m_lost_load && m_repeat_source == 0) {
    m_repeat_source = g_idle_add(&StripPolicy::RepeatLostLoad, this);
  }
}

gboolean StripPolicy::RepeatLostLoad(gpointer self) {
  auto* policy = static_cast<StripPolicy*>(self);
  policy->m_repeat_source = 0;
  if (const auto address = std::exchange(policy->m_lost_load, std::nullopt)) {
    webkit_web_view_load_uri(policy->m_view, address->c_str());
  }
  return G_SOURCE_REMOVE;
}

void StripPolicy::LoadAsked(const std::string& address) {
  m_pending_notice.reset();
  // A newer load takes the place of one still to be repeated.
  m_lost_load.reset();
  m_load_not_started = address;
  m_ended_for_no_answer = false;
  StopSource(m_no_answer_source);
  m_no_answer_source =
      g_timeout_add_seconds(kNoAnswerAfter.count(), &StripPolicy::EndUnansweredLoad, this);
  if (!std::exchange(m_awaiting, true) && m_awaiting_listener) m_awaiting_listener(true);
}

void StripPolicy::SetAwaitingListener(std::function<void(bool)> listener) {
  m_awaiting_listener = std::move(listener);
  if (m_awaiting_listener) m_awaiting_listener(m_awaiting);
}

StripPolicy::StripPolicy(WebKitWebView* view, WebKitNetworkSession* session)
    : m_view(view), m_session(session) {
  const auto on_view = [&](const char* signal, GCallback handler, gpointer data) {
    m_view_handlers.push_back(g_signal_connect(view, signal, handler, data));
  };
  on_view("decide-policy", G_CALLBACK(OnDecidePolicy), this);
  on_view("load-changed", G_CALLBACK(OnLoadChanged), this);
  on_view("load-failed", G_CALLBACK(OnLoadFailed), this);
  on_view("notify::is-loading", G_CALLBACK(OnLoadingChanged), this);
  on_view("web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  on_view("script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
  on_view("notify::is-web-process-responsive", G_CALLBACK(OnResponsivenessChanged), this);
  on_view("permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
  m_download_id =
      g_signal_connect(session, "download-started", G_CALLBACK(OnDownloadStarted), this);
}

StripPolicy::~StripPolicy() {
  StopSource(m_notice_source);
  StopSource(m_repeat_source);
  StopSource(m_unanswered_check);
  StopSource(m_no_answer_source);
  for (const gulong id : m_view_handlers) g_signal_handler_disconnect(m_view, id);
  g_signal_handler_disconnect(m_session, m_download_id);
}

}  // namespace veltrane
