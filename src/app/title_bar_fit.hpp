#pragma once

#include <gtk/gtk.h>

#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

// Where GTK draws the window's title bar itself (Wayland, or GTK_CSD=1 on X11), the title gives
// way to the form: it is shortened with an ellipsis, as window managers shorten a title, and
// never widens a window whose size is its form's, whatever buttons the desktop's layout puts
// beside it. Where the window manager draws the title bar, it is left alone.
class TitleBarFit {
 public:
  explicit TitleBarFit(GtkWindow* window);
  TitleBarFit(const TitleBarFit&) = delete;
  TitleBarFit& operator=(const TitleBarFit&) = delete;

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnTitleChanged(GtkWindow* window, GParamSpec* property, gpointer self);
  static void OnRealize(GtkWidget* window, gpointer self);

  GtkWindow* m_window;
  GObjectPtr<GtkWidget> m_title;
  SignalConnection m_title_changed;
  SignalConnection m_realized;
};

}  // namespace veltrane
