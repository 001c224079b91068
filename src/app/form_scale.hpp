#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "app/screen_size_watch.hpp"
#include "app/text_size_watch.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

// The scale of the window's layout: the desktop's text size, and on a phone's narrow screen the
// screen's width, which the form then fills (layout/screen_fit.hpp). Tells of each change.
class FormScale {
 public:
  FormScale(GtkWindow* window, int form_width, std::function<void(int xft_dpi)> changed);
  FormScale(const FormScale&) = delete;
  FormScale& operator=(const FormScale&) = delete;

  // The layout's, as gtk-xft-dpi.
  int xft_dpi() const { return m_xft_dpi; }
  // What the screen's width adds to the text size: the factor for what GTK and WebKit scale by
  // the text size alone (fonts in points, the page in the strip). 1 on a desktop.
  double Zoom() const { return static_cast<double>(m_xft_dpi) / m_text_xft_dpi; }

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnMap(GtkWidget* window, gpointer self);
  static void OnScaleFactor(GtkWidget* window, GParamSpec* property, gpointer self);
  void Place();
  void PlaceAgainOnceDrawn();

  GtkWidget* m_window;
  int m_form_width;
  std::function<void(int)> m_changed;
  int m_text_xft_dpi = TextSizeWatch::Current();
  int m_screen_width = 0;
  int m_xft_dpi = m_text_xft_dpi;
  SignalConnection m_mapped, m_scale_factor;
  TextSizeWatch m_text_size;
  ScreenSizeWatch m_screen;
};

}  // namespace veltrane
