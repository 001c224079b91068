#pragma once

#include <webkit/webkit.h>

namespace veltrane {

// What a page in the strip may do: load http and https pages in the strip itself, and nothing
// else. No other scheme, no new window, no download (the program writes nothing), no page
// larger than a reply can sensibly be, no dialog that blocks the page, and no permission
// (location, camera, microphone, notifications).
class StripPolicy {
 public:
  StripPolicy(WebKitWebView* view, WebKitNetworkSession* session);
  ~StripPolicy();
  StripPolicy(const StripPolicy&) = delete;
  StripPolicy& operator=(const StripPolicy&) = delete;

 private:
  WebKitWebView* m_view;
  WebKitNetworkSession* m_session;
  gulong m_decide_policy_id = 0;
  gulong m_script_dialog_id = 0;
  gulong m_responsiveness_id = 0;
  gulong m_permission_id = 0;
  gulong m_download_id = 0;
};

}  // namespace veltrane
