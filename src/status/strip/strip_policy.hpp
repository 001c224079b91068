#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "status/answer/lost_load_repeat.hpp"
#include "status/answer/no_answer_limit.hpp"
#include "status/answer/press_answer.hpp"
#include "status/guard/page_rules.hpp"
#include "status/guard/strip_guard.hpp"
#include "status/memory/memory_bound.hpp"
#include "status/notice/strip_notices.hpp"

namespace veltrane {

// Everything that stands between the view and what the strip shows: what a page may do
// (PageRules), the answer owed to the last press (PressAnswer) and how long it may take
// (NoAnswerLimit), the notices that take a page's place (StripNotices), and the load that a
// web process took with it (LostLoadRepeat), or that took too much of it (MemoryBound).
class StripPolicy {
 public:
  StripPolicy(WebKitWebView* view, WebKitNetworkSession* session, StripGuard& guard);
  StripPolicy(const StripPolicy&) = delete;
  StripPolicy& operator=(const StripPolicy&) = delete;

  // A new load of the address is being asked for.
  void LoadAsked(const std::string& address);
  // The view's load-changed, handed on to the policy's parts in the order they follow a load.
  void LoadChanged(WebKitLoadEvent event);
  // See PressAnswer::SetAwaitingListener.
  void SetAwaitingListener(std::function<void(bool)> listener) {
    m_answer.SetAwaitingListener(std::move(listener));
  }

 private:
  StripNotices m_notices;
  NoAnswerLimit m_limit;
  PageRules m_rules;
  PressAnswer m_answer;
  LostLoadRepeat m_repeat;
  MemoryBound m_bound;
};

}  // namespace veltrane
