#include "status/answer/no_answer_limit.hpp"

#include <webkit/webkit.h>

#include <utility>

#include "status/answer/load_failure.hpp"
#include "status/notice/strip_notices.hpp"

namespace veltrane {

void NoAnswerLimit::Start() {
  m_stopped_load = false;
  m_source.StartTimeoutSeconds<&NoAnswerLimit::End>(kNoAnswerAfter.count(), this);
}

void NoAnswerLimit::Stop() { m_source.Stop(); }

bool NoAnswerLimit::TakeStoppedLoad() { return std::exchange(m_stopped_load, false); }

void NoAnswerLimit::End(gpointer self) {
  auto* limit = static_cast<NoAnswerLimit*>(self);
  if (webkit_web_view_is_loading(limit->m_view)) {
    // Its failure, as cancelled, is then said as no answer.
    limit->m_stopped_load = true;
    webkit_web_view_stop_loading(limit->m_view);
  } else {
    limit->m_notices.ShowNoticeSoon(NoAnswerLine(webkit_web_view_get_uri(limit->m_view)));
  }
}

}  // namespace veltrane
