#include "app/text_size_watch.hpp"

#include <gdkmm/frameclock.h>
#include <glibmm/main.h>
#include <gtkmm/settings.h>

#include "status/strip/pixels.hpp"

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
  if (m_change_pending) return;  // it reads the setting when it comes
  m_change_pending = true;
  // GTK styles the window again before it paints it; what the change does to the layout waits
  // until the main loop is idle after that.
  AfterNextPicture([this] {
    m_change_pending = false;
    m_changed(Current());
    // A window that its content shrank by a pixel while it was being resized keeps the size it
    // was passing through (GTK 4.18 on X11): it is asked once more, after the new layout.
    AfterNextPicture([this] { m_window.queue_resize(); });
  });
}

void TextSizeWatch::AfterNextPicture(std::function<void()> then) {
  m_painted.disconnect();
  m_restyled.disconnect();
  const auto clock = m_window.get_frame_clock();
  if (!clock) return then();  // not shown yet: it is styled anew when it is
  m_painted = clock->signal_paint().connect([this, then = std::move(then)] {
    m_painted.disconnect();
    m_restyled = Glib::signal_idle().connect([then] {
      then();
      return false;
    });
  });
}

}  // namespace veltrane
