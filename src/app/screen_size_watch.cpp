#include "app/screen_size_watch.hpp"

#include <utility>

#include "glib/gobject_ptr.hpp"

namespace veltrane {

ScreenSizeWatch::ScreenSizeWatch(GtkWindow* window,
                                 std::function<void(int width, int height)> changed)
    : m_window(GTK_WIDGET(window)), m_changed(std::move(changed)) {
  GdkDisplay* display = gtk_widget_get_display(m_window);
  m_monitors = Connect<&ScreenSizeWatch::OnMonitorsChanged>(gdk_display_get_monitors(display),
                                                             "items-changed", this);
  m_realized = Connect<&ScreenSizeWatch::OnRealize>(m_window, "realize", this, G_CONNECT_AFTER);
  Follow();
}

void ScreenSizeWatch::OnRealize(GtkWidget* window, gpointer self) {
  auto* watch = static_cast<ScreenSizeWatch*>(self);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  watch->m_entered =
      Connect<&ScreenSizeWatch::OnSurfaceMonitor>(surface, "enter-monitor", watch);
  watch->m_left = Connect<&ScreenSizeWatch::OnSurfaceMonitor>(surface, "leave-monitor", watch);
  watch->Follow();
}

void ScreenSizeWatch::OnMonitorsChanged(GListModel*, guint, guint, guint, gpointer self) {
  static_cast<ScreenSizeWatch*>(self)->Follow();
}

void ScreenSizeWatch::OnSurfaceMonitor(GdkSurface*, GdkMonitor*, gpointer self) {
  static_cast<ScreenSizeWatch*>(self)->Follow();
}

void ScreenSizeWatch::OnGeometry(GdkMonitor*, GParamSpec*, gpointer self) {
  static_cast<ScreenSizeWatch*>(self)->Follow();
}

// The monitor that the window is on; the only one while the window is not yet placed.
GdkMonitor* ScreenSizeWatch::CurrentMonitor() const {
  GdkDisplay* display = gtk_widget_get_display(m_window);
  GdkSurface* surface =
      gtk_widget_get_realized(m_window) ? gtk_native_get_surface(GTK_NATIVE(m_window)) : nullptr;
  if (surface != nullptr && gdk_surface_get_mapped(surface)) {
    GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface);
    if (monitor != nullptr) return monitor;
  }
  GListModel* monitors = gdk_display_get_monitors(display);
  if (g_list_model_get_n_items(monitors) != 1) return nullptr;
  // The list keeps the monitor; this reference is only for the look.
  const GObjectPtr<GObject> only(G_OBJECT(g_list_model_get_item(monitors, 0)));
  return GDK_MONITOR(only.get());
}

void ScreenSizeWatch::Follow() {
  GdkMonitor* monitor = CurrentMonitor();
  if (monitor == nullptr) return;  // where the window is stays unknown: the last width holds
  m_geometry = Connect<&ScreenSizeWatch::OnGeometry>(monitor, "notify::geometry", this,
                                                      G_CONNECT_AFTER);
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  if (geometry.width == m_width && geometry.height == m_height) return;
  m_width = geometry.width;
  m_height = geometry.height;
  m_changed(m_width, m_height);
}

}  // namespace veltrane
