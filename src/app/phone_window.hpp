#pragma once

#include <gtk/gtk.h>

#include "app/screen_size_watch.hpp"
#include "glib/glib_source.hpp"
#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

// The window on a phone's screen (layout/screen_fit.hpp), either way up: resizable, so that the
// phone's compositor gives it the screen above the on-screen keyboard (phoc maximizes a phone's
// windows, and shrinks them while the keyboard is up), with the form in a view that scrolls the
// focused control into sight whenever the view is shorter than the form. Anywhere else the
// window is the form's own size and holds the form itself.
class PhoneWindow {
 public:
  PhoneWindow(GtkWindow* window, GtkWidget* client_area, int form_width);
  PhoneWindow(const PhoneWindow&) = delete;
  PhoneWindow& operator=(const PhoneWindow&) = delete;

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnViewChanged(GtkAdjustment* adjustment, gpointer self);
  static void OnFocusChanged(GtkWindow* window, GParamSpec* property, gpointer self);
  static void RunScroll(gpointer self);
  void Hold(bool phone);
  void KeepFocusInSight();

  GtkWindow* m_window;
  GtkWidget* m_client_area;
  int m_form_width;
  GObjectPtr<GtkWidget> m_view;
  bool m_phone = false;
  SignalConnection m_view_changed, m_focus_changed;
  MainLoopSource m_scroll;
  ScreenSizeWatch m_screen;  // last: it may tell of the screen at once
};

}  // namespace veltrane
