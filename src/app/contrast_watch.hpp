#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <vector>

#include "app/own_colours.hpp"
#include "glib/glib_source.hpp"
#include "glib/signal_connection.hpp"

namespace veltrane {

// The window's own colours for what the desktop asks: High Contrast, which GTK gives as the
// theme HighContrast or HighContrastInverse before 4.20 and as gtk-interface-contrast from
// 4.20 on, and the theme's window colour, dark in Dark Style. Tells of each change while the
// program runs.
class ContrastWatch {
 public:
  ContrastWatch(GtkWindow* window, std::function<void()> changed);
  ContrastWatch(const ContrastWatch&) = delete;
  ContrastWatch& operator=(const ContrastWatch&) = delete;

  const OwnColours& Colours() const { return m_colours; }

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnSettingChanged(GtkSettings* settings, GParamSpec* property, gpointer self);
  static void ReadColours(gpointer self);
  void SettingChanged();
  Surroundings Read() const;

  GtkWidget* m_window;
  std::function<void()> m_changed;
  OwnColours m_colours;
  std::vector<SignalConnection> m_settings;
  MainLoopSource m_pending;
};

}  // namespace veltrane
