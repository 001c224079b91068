#pragma once

#include <gio/gio.h>
#include <webkit/webkit.h>

#include <functional>
#include <string>

#include "glib/glib_source.hpp"
#include "glib/gobject_ptr.hpp"

namespace veltrane {

// Reads the text of each page that the strip ends up showing (a reply or a notice of ours) for
// assistive technology, which cannot reach into the web view.
// The guard module in the page's own process reads it, in a script world of its own, where no
// script of the page can change what it reads. The text is handed on only: nothing decides
// anything from it, and it is never logged.
class StripReader {
 public:
  // `on_text` gets "" when a new load starts, and the page's text once it has loaded.
  StripReader(WebKitWebView* view, std::function<void(const std::string&)> on_text);
  ~StripReader();
  StripReader(const StripReader&) = delete;
  StripReader& operator=(const StripReader&) = delete;

  // The view's load-changed, as the strip hands it on.
  void LoadChanged(WebKitLoadEvent event);

 private:
  static void ReadSettledPage(gpointer self);
  static void OnRead(GObject* view, GAsyncResult* result, gpointer pending);

  WebKitWebView* m_view;
  std::function<void(const std::string&)> m_on_text;
  GObjectPtr<GCancellable> m_alive;  // cancelled on destruction, so that no read comes back
  unsigned m_load = 0;               // the number of the load that the strip is on
  MainLoopSource m_settle_source;
};

}  // namespace veltrane
