#include "status/answer/lost_load_repeat.hpp"

#include <utility>

namespace veltrane {

LostLoadRepeat::LostLoadRepeat(WebKitWebView* view, StripNotices& notices,
                               std::function<bool()> take_load_under_way,
                               std::function<void(const std::string&)> load_again)
    : m_view(view),
      m_notices(notices),
      m_take_load_under_way(std::move(take_load_under_way)),
      m_load_again(std::move(load_again)) {
  m_responsiveness_changed = Connect<&LostLoadRepeat::OnResponsivenessChanged>(
      view, "notify::is-web-process-responsive", this);
  m_web_process_terminated =
      Connect<&LostLoadRepeat::OnWebProcessTerminated>(view, "web-process-terminated", this);
}

LostLoadRepeat::~LostLoadRepeat() {
  m_responsiveness_changed.Disconnect();
  m_web_process_terminated.Disconnect();
}

void LostLoadRepeat::Asked(const std::string& address) {
  m_ending_too_large = false;
  // A newer load takes the place of one still to be repeated.
  m_lost_load.reset();
  m_load_not_started = address;
}

void LostLoadRepeat::LoadChanged(WebKitLoadEvent event) {
  if (event == WEBKIT_LOAD_STARTED) m_load_not_started.reset();
}

// A page that keeps the web process from answering is ended. WebKit finds that out when a new
// load goes unanswered, and that load, which the stuck process never started, is asked for
// again in a fresh one. Without one, what the strip showed went with the process (a reply too
// large to lay out, say, or one still being taken in), and a notice says so.
void LostLoadRepeat::OnResponsivenessChanged(WebKitWebView* view, GParamSpec*, gpointer self) {
  if (webkit_web_view_get_is_web_process_responsive(view)) return;
  auto* repeat = static_cast<LostLoadRepeat*>(self);
  const bool repeats = repeat->m_load_not_started.has_value();
  repeat->RepeatLoadNotStartedSoon();
  webkit_web_view_terminate_web_process(view);
  if (!repeats) repeat->m_notices.ShowNoticeSoon(Refusal::kViewStuck);
}

void LostLoadRepeat::EndTooLarge() {
  m_ending_too_large = true;
  webkit_web_view_terminate_web_process(m_view);
}

void LostLoadRepeat::OnWebProcessTerminated(WebKitWebView*,
                                            WebKitWebProcessTerminationReason reason,
                                            gpointer self) {
  auto* repeat = static_cast<LostLoadRepeat*>(self);
  const bool unanswered = repeat->m_take_load_under_way();
  const bool too_large = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ||
                         (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API &&
                          std::exchange(repeat->m_ending_too_large, false));
  const bool making_way = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API && !too_large;
  // A load asked for just before WebKit heard that the process had ended went to the dead
  // process and would be lost without a word. Its answer is what the strip owes, not a word
  // about the process.
  if (!making_way && repeat->m_load_not_started) {
    repeat->RepeatLoadNotStartedSoon();
    return;
  }
  // Whether it was on view yet or not, a page that took the web process past the strip's
  // memory limit was a reply too large to show.
  if (too_large) {
    repeat->m_notices.ShowNoticeSoon(Refusal::kOversized);
    return;
  }
  // A web process ended by us makes way for a load that follows at once. One that ends by
  // itself during a load (WebKit ends it when a reply redirects to a local file, or when a page
  // starts a view transition that it cannot draw) would leave the earlier page's picture in the
  // strip.
  if (unanswered && !making_way) {
    repeat->m_notices.ShowNoticeSoon(Refusal::kViewEnded);
  }
}

void LostLoadRepeat::RepeatLoadNotStartedSoon() {
  m_lost_load = std::exchange(m_load_not_started, std::nullopt);
  if (m_lost_load && !m_repeat_source.Pending()) {
    m_repeat_source.StartIdle<&LostLoadRepeat::RepeatLostLoad>(this);
  }
}

void LostLoadRepeat::RepeatLostLoad(gpointer self) {
  auto* repeat = static_cast<LostLoadRepeat*>(self);
  if (const auto address = std::exchange(repeat->m_lost_load, std::nullopt)) {
    repeat->m_load_again(*address);
  }
}

}  // namespace veltrane
