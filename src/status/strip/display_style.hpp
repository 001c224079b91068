#pragma once

#include <gdkmm/display.h>
#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>

#include <cmath>
#include <string>

#include "status/strip/pixels.hpp"

namespace veltrane {

// A style sheet for every widget on the default display, above the theme's, for as long as it
// lives. Loaded again at each text size.
class DisplayStyle {
 public:
  DisplayStyle() : m_provider(Gtk::CssProvider::create()) {
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), m_provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  ~DisplayStyle() {
    Gtk::StyleContext::remove_provider_for_display(Gdk::Display::get_default(), m_provider);
  }
  DisplayStyle(const DisplayStyle&) = delete;
  DisplayStyle& operator=(const DisplayStyle&) = delete;

  void Load(const std::string& css) { m_provider->load_from_data(css); }

 private:
  Glib::RefPtr<Gtk::CssProvider> m_provider;
};

// A length of the style sheet, `pixels` at 96 dpi, at the desktop's text size. Whole pixels:
// GTK lays out a fraction of one as a half-pixel shift of the box. Fonts are given in points,
// which GTK itself scales.
inline std::string ScaledPx(int pixels, int xft_dpi) {
  return std::to_string(std::lround(static_cast<double>(pixels) * xft_dpi / kStandardXftDpi)) +
         "px";
}

}  // namespace veltrane
