#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>
#include <vector>

#include "status/answer/strip_notices.hpp"

namespace veltrane {

// What a page in the strip may do: load http and https pages in the strip itself, and nothing
// else. No other scheme, no new window, no download (the program writes nothing), no page
// larger than a reply can sensibly be, no dialog that blocks the page, and no permission
// (location, camera, microphone, notifications). No step through history, and no second
// request for a press's address: it carries the password, and a call rings two phones.
class PageRules {
 public:
  // Whatever is refused in place of a page is said by a notice; what a script's dialog said
  // goes to `on_dialog`.
  PageRules(WebKitWebView* view, WebKitNetworkSession* session, StripNotices& notices,
            std::function<void(const std::string&)> on_dialog);
  ~PageRules();
  PageRules(const PageRules&) = delete;
  PageRules& operator=(const PageRules&) = delete;

  // The next load is the program's own: a press, whose address may then be sent this once.
  void PressComing() { m_own_load = OwnLoad::kPress; }
  // The next load is the program's own, and shows again what the last one brought.
  void ShowingAgainComing() { m_own_load = OwnLoad::kShownAgain; }

 private:
  enum class OwnLoad { kNone, kPress, kShownAgain };

  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static void OnDownloadStarted(WebKitNetworkSession* session, WebKitDownload* download,
                                gpointer self);
  // Whether the navigation may go on.
  bool MayNavigate(WebKitNavigationAction* action);

  WebKitWebView* m_view;
  WebKitNetworkSession* m_session;
  StripNotices& m_notices;
  std::function<void(const std::string&)> m_on_dialog;
  OwnLoad m_own_load = OwnLoad::kNone;
  // The last press's address as the view sent it, without its fragment. Kept in memory for as
  // long as the view keeps it, and never written anywhere.
  std::string m_press_address;
  std::vector<gulong> m_view_handlers;
  gulong m_download_id = 0;
};

}  // namespace veltrane
