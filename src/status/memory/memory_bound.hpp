#pragma once

#include <webkit/webkit.h>

#include <deque>
#include <functional>
#include <vector>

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
  ~MemoryBound();
  MemoryBound(const MemoryBound&) = delete;
  MemoryBound& operator=(const MemoryBound&) = delete;

  void LoadAsked();

 private:
  static gboolean Look(gpointer self);
  // Whether the page is loaded and has held still for the last looks.
  bool Settled() const;
  // The watch is over; its source ends with the look that calls this. What it read is reset
  // when the next one starts.
  gboolean Done();

  WebKitWebView* m_view;
  std::function<void()> m_passed;
  std::vector<pid_t> m_web_processes;
  std::deque<unsigned long> m_recent;
  guint m_source = 0;
};

}  // namespace veltrane
