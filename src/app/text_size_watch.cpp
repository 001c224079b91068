#include "app/text_size_watch.hpp"

#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/settings.h>

#include "status/pixels.hpp"

namespace veltrane {

TextSizeWatch::TextSizeWatch(Gtk::Widget& window, std::function<void(int xft_dpi)> changed)
    : m_window(window),
      m_changed(std::move(changed)),
      m_setting(Gtk::Settings::get_default()->property_gtk_xft_dpi().signal_changed().connect(
          sigc::mem_fun(*this, &TextSizeWatch::Changed))) {}

TextSizeWatch::~TextSizeWatch() {
  m_setting.disconnect();
  m_painted.disconnect();
  m_restyled.disconnect();
}

int TextSizeWatch::Current() {
  const int xft_dpi = Gtk::Settings::get_default()->property_gtk_xft_dpi().get_value();
  return xft_dpi > 0 ? xft_dpi : kStandardXftDpi;
}

void TextSizeWatch::Changed() {
  const auto clock = m_window.get_frame_clock();
  if (!clock) {  // not shown yet: it is styled anew when it is
    m_changed(Current());
    return;
  }
  if (m_painted.connected() || m_restyled.connected()) return;
  // GTK styles the window again before it paints it; what the change does to the layout waits
  // until the main loop is idle after that.
  m_painted = clock->signal_paint().connect([this] {
    m_painted.disconnect();
    m_restyled = Glib::signal_idle().connect([this] {
      m_changed(Current());
      return false;
    });
  });
}

}  // namespace veltrane
