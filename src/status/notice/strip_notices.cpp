/*
 * Keeps at most one page waiting and loads it from an idle callback; a page replaced or dropped
 * before that callback runs is never loaded.
 */
#include "status/notice/strip_notices.hpp"

#include <utility>

namespace veltrane {

void StripNotices::ShowSoon(std::string page) {
  m_pending = std::move(page);
  if (!m_source.Pending()) m_source.StartIdle<&StripNotices::ShowPending>(this);
}

void StripNotices::ShowPending(gpointer self) {
  auto* notices = static_cast<StripNotices*>(self);
  if (const auto page = std::exchange(notices->m_pending, std::nullopt)) {
    webkit_web_view_load_html(notices->m_view, page->c_str(), nullptr);
  }
}

}  // namespace veltrane
