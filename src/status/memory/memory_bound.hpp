#pragma once

#include <webkit/webkit.h>

#include <deque>
#include <functional>
#include <vector>

#include "glib/glib_source.hpp"

namespace veltrane {

// Bounds the memory a reply may make the strip's web process take. A reply that declares no
// length cannot be refused for its size before it arrives, and laying out a 50 MB page of lines
// holds the web process's main thread for twenty seconds on end while it grows past 4 GB:
// neither WebKit's own look at the process nor anything else in it runs until then. So the
// window looks at the process from outside, from the time a load is asked for until the page
// has loaded and its memory has stopped growing, and says when it has passed the bound.
class MemoryBound {
 public:
  MemoryBound(WebKitWebView* view, std::function<void()> passed);
  MemoryBound(const MemoryBound&) = delete;
  MemoryBound& operator=(const MemoryBound&) = delete;

  void LoadAsked();

 private:
  static gboolean Look(gpointer self);
  // Whether the page is loaded and has held still for the last looks.
  bool Settled() const;

  WebKitWebView* m_view;
  std::function<void()> m_passed;
  std::vector<pid_t> m_web_processes;
  std::deque<unsigned long> m_recent;
  MainLoopSource m_source;
};

}  // namespace veltrane
