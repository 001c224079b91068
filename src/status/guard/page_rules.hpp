#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>
#include <vector>

#include "status/guard/strip_guard.hpp"
#include "status/notice/strip_notices.hpp"

namespace veltrane {

// What a page in the strip may do: load http and https pages in the strip itself, and nothing
// else. No other scheme, no new window, no download (the program writes nothing), no page
// larger than a reply can sensibly be, no dialog that blocks the page, and no permission
// (location, camera, microphone, notifications). No step through history. Which addresses may
// be sent at all is the guard's to say (sending_rule.hpp).
class PageRules {
 public:
  // Whatever is refused in place of a page is said by a notice; what a script's dialog said
  // goes to `on_dialog`.
  PageRules(WebKitWebView* view, WebKitNetworkSession* session, StripNotices& notices,
            StripGuard& guard, std::function<void(const std::string&)> on_dialog);
  ~PageRules();
  PageRules(const PageRules&) = delete;
  PageRules& operator=(const PageRules&) = delete;

 private:
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static void OnDownloadStarted(WebKitNetworkSession* session, WebKitDownload* download,
                                gpointer self);
  // Whether the navigation may go on.
  bool MayNavigate(WebKitNavigationAction* action);

  WebKitWebView* m_view;
  WebKitNetworkSession* m_session;
  StripNotices& m_notices;
  StripGuard& m_guard;
  std::function<void(const std::string&)> m_on_dialog;
  std::vector<gulong> m_view_handlers;
  gulong m_download_id = 0;
};

}  // namespace veltrane
