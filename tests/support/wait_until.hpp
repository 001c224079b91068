#pragma once

#include <glib.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>

namespace veltrane::testing {

// Runs the main loop until the condition holds or the timeout passes; returns the condition.
inline bool WaitUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  return true;
}

// Waits until the widget's window has drawn a frame that began after this call, so that what
// the layout placed has been painted.
inline bool WaitForNextFrame(GtkWidget* widget,
                             std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  GdkFrameClock* clock = gtk_widget_get_frame_clock(widget);
  if (clock == nullptr) return false;
  bool painted = false;
  const gulong handler = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](bool* flag) { *flag = true; }), &painted);
  gtk_widget_queue_draw(widget);
  const bool drawn = WaitUntil([&] { return painted; }, timeout);
  g_signal_handler_disconnect(clock, handler);
  return drawn;
}

}  // namespace veltrane::testing
