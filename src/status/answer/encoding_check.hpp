#pragma once

#include <gio/gio.h>
#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "glib/gobject_ptr.hpp"
#include "status/guard/strip_guard.hpp"

namespace veltrane {

// Looks at a reply once it has loaded, and where the view read it in the wrong encoding (an
// unlabelled reply that is UTF-8; see reply_encoding.hpp), shows it again from the bytes that
// came, in its own. Nothing is asked of the network again: a call rings two phones.
class EncodingCheck {
 public:
  EncodingCheck(WebKitWebView* view, StripGuard& guard) : m_view(view), m_guard(guard) {}
  ~EncodingCheck() { Cancel(); }
  EncodingCheck(const EncodingCheck&) = delete;
  EncodingCheck& operator=(const EncodingCheck&) = delete;

  // The view's page has loaded. `done` is told whether it is being shown again, before that load
  // is asked for; never if the check is cancelled first.
  void Start(std::function<void(bool shown_again)> done);
  // A newer load makes the answer moot.
  void Cancel();

 private:
  static void OnData(GObject* resource, GAsyncResult* result, gpointer self);
  // Tells `done`, once, and ends the check.
  void Finish(bool shown_again);

  WebKitWebView* m_view;
  StripGuard& m_guard;
  GObjectPtr<GCancellable> m_running;
  std::function<void(bool)> m_done;
  std::string m_content_type;
  std::string m_mime_type;
};

}  // namespace veltrane
