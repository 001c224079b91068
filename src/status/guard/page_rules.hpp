#pragma once

#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "glib/signal_connection.hpp"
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
  PageRules(const PageRules&) = delete;
  PageRules& operator=(const PageRules&) = delete;
  // Its handlers go first, whatever order the members go in.
  ~PageRules();

  // The view's load-changed, as the strip's policy hands it on.
  void LoadChanged(WebKitLoadEvent event) { m_guard.LoadChanged(m_view, event); }

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer self);
  static void OnDownloadStarted(WebKitNetworkSession* session, WebKitDownload* download,
                                gpointer self);
  // Whether the navigation may go on.
  bool MayNavigate(WebKitNavigationAction* action);

  WebKitWebView* m_view;
  StripNotices& m_notices;
  StripGuard& m_guard;
  std::function<void(const std::string&)> m_on_dialog;
  SignalConnection m_decide_policy;
  SignalConnection m_script_dialog;
  SignalConnection m_permission_request;
  SignalConnection m_download_started;
};

}  // namespace veltrane
