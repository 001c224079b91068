#pragma once

#include <gtkmm/widget.h>
#include <sigc++/connection.h>

#include <functional>

namespace veltrane {

// The desktop's text size, which GTK takes from XSETTINGS on X11 and from GSettings or the
// settings portal on Wayland, and word of each change to it while the program runs.
class TextSizeWatch {
 public:
  // Tells of a change once GTK has drawn `window` in its new fonts: a layout made before that
  // measures the old ones, and the window keeps the size of that passing layout.
  TextSizeWatch(Gtk::Widget& window, std::function<void(int xft_dpi)> changed);
  ~TextSizeWatch();
  TextSizeWatch(const TextSizeWatch&) = delete;
  TextSizeWatch& operator=(const TextSizeWatch&) = delete;

  // gtk-xft-dpi; 96 dpi where the desktop gives none.
  static int Current();

 private:
  void Changed();
  void AfterNextPicture(std::function<void()> then);

  Gtk::Widget& m_window;
  std::function<void(int)> m_changed;
  sigc::connection m_setting;
  bool m_change_pending = false;
  sigc::connection m_painted;
  sigc::connection m_restyled;
};

}  // namespace veltrane
