#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "glib/signal_connection.hpp"

namespace veltrane {

// The size, in logical pixels, of the monitor that the window is on, and word of each change:
// the window going to another monitor, the monitor turned or its resolution changed. On Wayland
// the compositor says which monitor the window entered, once it is mapped; on X11 GDK works it
// out from where the window lies. Before that, a display with one monitor (a phone's) gives
// that one, so the window is laid out for it before it first shows.
class ScreenSizeWatch {
 public:
  ScreenSizeWatch(GtkWindow* window, std::function<void(int width, int height)> changed);
  ScreenSizeWatch(const ScreenSizeWatch&) = delete;
  ScreenSizeWatch& operator=(const ScreenSizeWatch&) = delete;


 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnRealize(GtkWidget* window, gpointer self);
  static void OnMonitorsChanged(GListModel* monitors, guint position, guint removed, guint added,
                                gpointer self);
  static void OnSurfaceMonitor(GdkSurface* surface, GdkMonitor* monitor, gpointer self);
  static void OnGeometry(GdkMonitor* monitor, GParamSpec* property, gpointer self);
  void Follow();
  GdkMonitor* CurrentMonitor() const;

  GtkWidget* m_window;
  std::function<void(int, int)> m_changed;
  int m_width = 0, m_height = 0;  // 0 while no monitor is known
  SignalConnection m_realized, m_monitors, m_entered, m_left, m_geometry;
};

}  // namespace veltrane
