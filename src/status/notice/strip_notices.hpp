#pragma once

#include <webkit/webkit.h>

#include <optional>
#include <string>

#include "glib/glib_source.hpp"
#include "status/notice/notice_pages.hpp"

namespace veltrane {

// Puts a page of ours in the strip in place of what a load brought or failed to bring: a notice
// that says why, or the message a reply's script gave. It is shown from the main loop, once the
// signal that gave it has returned: WebKit takes no new load from inside its own signals.
class StripNotices {
 public:
  explicit StripNotices(WebKitWebView* view) : m_view(view) {}
  StripNotices(const StripNotices&) = delete;
  StripNotices& operator=(const StripNotices&) = delete;

  // A later page takes the place of one not shown yet.
  void ShowNoticeSoon(Refusal refusal) { ShowNoticeSoon(RefusalLine(refusal)); }
  void ShowNoticeSoon(const std::string& line) { ShowSoon(NoticePage(line)); }
  void ShowMessageSoon(const std::string& message) { ShowSoon(MessagePage(message)); }
  // A new load is asked for: a notice still waiting to be shown would cover its answer.
  void Drop() { m_pending.reset(); }
  bool Pending() const { return m_pending.has_value(); }

 private:
  void ShowSoon(std::string page);
  static void ShowPending(gpointer self);

  WebKitWebView* m_view;
  std::optional<std::string> m_pending;
  MainLoopSource m_source;
};

}  // namespace veltrane
