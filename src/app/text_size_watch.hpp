#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "glib/glib_source.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

// The desktop's text size, which GTK takes from XSETTINGS on X11 and from GSettings or the
// settings portal on Wayland, and word of each change to it while the program runs.
class TextSizeWatch {
 public:
  // Tells of a change once GTK has drawn `window` in its new fonts: a layout made before that
  // measures the old ones, and the window keeps the size of that passing layout.
  TextSizeWatch(GtkWindow* window, std::function<void(int xft_dpi)> changed);
  TextSizeWatch(const TextSizeWatch&) = delete;
  TextSizeWatch& operator=(const TextSizeWatch&) = delete;

  // gtk-xft-dpi; 96 dpi where the desktop gives none.
  static int Current();
  // Tells of the text size again once GTK has drawn the window anew, as after a change: for a
  // change of the window's own fonts (a phone's width).
  void TellAgain() { Changed(); }

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnSettingChanged(GtkSettings* settings, GParamSpec* property, gpointer self);
  static void OnPaint(GdkFrameClock* clock, gpointer self);
  static void RunAfterPicture(gpointer self);
  void Changed();
  void AfterNextPicture(std::function<void()> then);

  GtkWidget* m_window;
  std::function<void(int)> m_changed;
  SignalConnection m_setting;
  bool m_change_pending = false;
  SignalConnection m_painted;
  MainLoopSource m_restyled;
  std::function<void()> m_after_picture;
};

}  // namespace veltrane
