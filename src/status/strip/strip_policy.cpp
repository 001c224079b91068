#include "status/strip/strip_policy.hpp"

namespace veltrane {

StripPolicy::StripPolicy(WebKitWebView* view, WebKitNetworkSession* session, StripGuard& guard)
    : m_notices(view),
      m_limit(view, m_notices),
      m_rules(view, session, m_notices, guard,
              [this](const std::string& message) { m_answer.DialogSaid(message); }),
      m_answer(view, m_notices, m_limit, guard),
      m_repeat(
          view, m_notices, [this] { return m_answer.TakeLoadUnderWay(); },
          // The load asked again goes to a fresh web process, which the bound has yet to find;
          // without a new watch, one that had settled while no process was there would miss it.
          [this, view, &guard](const std::string& address) {
            m_bound.LoadAsked();
            guard.Load(view, address);
          }),
      m_bound(view, [this] { m_repeat.EndTooLarge(); }) {}

void StripPolicy::LoadChanged(WebKitLoadEvent event) {
  m_rules.LoadChanged(event);
  m_answer.LoadChanged(event);
  m_repeat.LoadChanged(event);
}

void StripPolicy::LoadAsked(const std::string& address) {
  m_notices.Drop();
  m_repeat.Asked(address);
  m_limit.Start(address);
  m_answer.Asked();
  m_bound.LoadAsked();
}

}  // namespace veltrane
