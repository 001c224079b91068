#include "status/notice/strip_notices.hpp"

#include <utility>

namespace veltrane {

StripNotices::~StripNotices() { g_clear_handle_id(&m_source, g_source_remove); }

void StripNotices::ShowSoon(std::string page) {
  m_pending = std::move(page);
  if (m_source == 0) m_source = g_idle_add(&StripNotices::ShowPending, this);
}

gboolean StripNotices::ShowPending(gpointer self) {
  auto* notices = static_cast<StripNotices*>(self);
  notices->m_source = 0;
  if (const auto page = std::exchange(notices->m_pending, std::nullopt)) {
    webkit_web_view_load_html(notices->m_view, page->c_str(), nullptr);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace veltrane
