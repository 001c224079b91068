#include "status/answer/no_answer_limit.hpp"

#include <webkit/webkit.h>

#include <utility>

#include "status/answer/load_failure.hpp"
#include "status/notice/strip_notices.hpp"

namespace veltrane {

void NoAnswerLimit::Start(const std::string& address) {
  m_stopped_load = false;
  m_server = ServerOf(address.c_str());
  m_source.StartTimeout<&NoAnswerLimit::End>(static_cast<guint>(m_after.count()), this);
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
    // The load ended with neither its page nor a failure. What the view holds is the page before
    // it, or nothing at all: the server that owes the answer is the one that was asked.
    limit->m_notices.ShowNoticeSoon(NoAnswerLineFor(limit->m_server));
  }
}

}  // namespace veltrane
