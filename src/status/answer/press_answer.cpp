#include "status/answer/press_answer.hpp"

#include <utility>

#include "status/answer/load_failure.hpp"
#include "status/guard/web_address.hpp"

namespace veltrane {

namespace {

// The message on one line, as the strip shows it and a screen reader says it.
std::string OneLine(const std::string& message) {
  std::string line;
  bool space = false;
  for (const char c : message) {
    if (g_ascii_isspace(c)) {
      space = !line.empty();
    } else {
      if (std::exchange(space, false)) line += ' ';
      line += c;
    }
  }
  return line;
}

}  // namespace

PressAnswer::PressAnswer(WebKitWebView* view, StripNotices& notices, NoAnswerLimit& limit,
                         StripGuard& guard)
    : m_view(view), m_notices(notices), m_limit(limit), m_guard(guard), m_encoding(view, guard) {
  m_load_failed = Connect<&PressAnswer::OnLoadFailed>(view, "load-failed", this);
  m_loading_changed = Connect<&PressAnswer::OnLoadingChanged>(view, "notify::is-loading", this);
}

PressAnswer::~PressAnswer() {
  m_load_failed.Disconnect();
  m_loading_changed.Disconnect();
}

void PressAnswer::Asked() {
  m_press_not_started = true;
  // What the page on view said, or how it reads, is no answer to this press; shown now, it
  // would also take the place of the press's load before WebKit has started it.
  m_dialog_message.reset();
  m_encoding.Cancel();
  if (!std::exchange(m_awaiting, true) && m_awaiting_listener) m_awaiting_listener(true);
}

void PressAnswer::SetAwaitingListener(std::function<void(bool)> listener) {
  m_awaiting_listener = std::move(listener);
  if (m_awaiting_listener) m_awaiting_listener(m_awaiting);
}

void PressAnswer::DialogSaid(const std::string& message) {
  std::string line = OneLine(message);
  if (line.empty()) return;
  // Said while the reply loads, it is the reply's answer; said later, it takes the place of the
  // reply on view.
  if (m_awaiting || m_load_unanswered || webkit_web_view_is_loading(m_view)) {
    m_dialog_message = std::move(line);
  } else {
    m_notices.ShowMessageSoon(line);
  }
}

void PressAnswer::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) {
    ++m_loads;
    m_load_unanswered = true;
    m_failure = Failure::kNone;
    m_encoding.Cancel();
    m_guard.TakeRefusedRedirect();  // one of the page before
    m_press_not_started = false;
  }
  // Not at the commit: a page committed is not yet drawn, and a web process that ends before
  // the load finishes leaves the earlier page's picture in the strip (WebKit 2.54 ends it so on
  // a page that starts a view transition).
  if (event == WEBKIT_LOAD_FINISHED) {
    m_load_unanswered = false;
    // The page before a press that WebKit has not started yet may still finish: the press is
    // what the strip waits for.
    if (m_press_not_started) return;
    switch (std::exchange(m_failure, Failure::kNone)) {
      case Failure::kNone:
        return PageLoaded();
      case Failure::kStoppedOnView:
        // Unless a newer load stopped it.
        if (!m_press_not_started && !webkit_web_view_is_loading(m_view)) {
          PageLoaded();
        }
        return;
      case Failure::kNoAnswer:
        return;
    }
  }
}

void PressAnswer::PageLoaded() {
  // Pages of ours, and a reply shown again, are read as they are meant.
  if (m_loads == m_shown_again_load || !IsWebAddress(webkit_web_view_get_uri(m_view))) {
    return PageShown();
  }
  const unsigned load = m_loads;
  m_encoding.Start([this, load](bool shown_again) {
    if (!shown_again) return PageShown();
    m_shown_again_load = load + 1;
    // Its scripts run again, in the right encoding, and say what they say once more.
    m_dialog_message.reset();
  });
}

void PressAnswer::PageShown() {
  if (m_dialog_message) return m_notices.ShowMessageSoon(*std::exchange(m_dialog_message, {}));
  Answered();
}

void PressAnswer::Answered() {
  m_limit.Stop();
  if (!std::exchange(m_awaiting, false)) return;
  if (m_awaiting_listener) m_awaiting_listener(false);
}

gboolean PressAnswer::OnLoadFailed(WebKitWebView*, WebKitLoadEvent event, gchar* address,
                                   GError* error, gpointer self) {
  auto* answer = static_cast<PressAnswer*>(self);
  answer->m_load_unanswered = false;
  // The page before a press that WebKit has not started yet: a notice of its failure would
  // take the place of the press's load.
  if (answer->m_press_not_started) return TRUE;
  std::string line = FailureLine(error, address);
  // The guard stopped the page's load at a redirect to an address that may not be sent, which
  // leaves no page to show.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) &&
      answer->m_guard.TakeRefusedRedirect()) {
    line = RefusalLine(Refusal::kBlockedScheme);
  }
  // Stopped for want of an answer; a load cancelled by a newer one says nothing.
  if (answer->m_limit.TakeStoppedLoad() &&
      g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    line = NoAnswerLine(address);
  }
  if (!line.empty()) answer->m_notices.ShowNoticeSoon(line);
  answer->m_failure =
      line.empty() && event == WEBKIT_LOAD_COMMITTED ? Failure::kStoppedOnView : Failure::kNoAnswer;
  // Never the engine's own error page: its message is English, whatever the user's language.
  return TRUE;
}

void PressAnswer::OnLoadingChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  auto* answer = static_cast<PressAnswer*>(self);
  // WebKit drops a redirect to another scheme (data:, say) before any policy hears of it: the
  // load ends with neither a page nor a failure, and the earlier page would stay. A load that
  // fails stops loading just before it reports the failure, so the check waits for that.
  if (webkit_web_view_is_loading(view) || !answer->m_load_unanswered) return;
  if (!answer->m_unanswered_check.Pending()) {
    answer->m_unanswered_check.StartIdle<&PressAnswer::CheckUnansweredLoad>(answer);
  }
}

void PressAnswer::CheckUnansweredLoad(gpointer self) {
  auto* answer = static_cast<PressAnswer*>(self);
  if (answer->m_load_unanswered && !webkit_web_view_is_loading(answer->m_view)) {
    answer->m_load_unanswered = false;
    if (!answer->m_notices.Pending()) answer->m_notices.ShowNoticeSoon(Refusal::kBlockedScheme);
  }
}

}  // namespace veltrane
