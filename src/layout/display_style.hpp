#pragma once

#include <gtk/gtk.h>

#include <cmath>
#include <string>

#include "glib/gobject_ptr.hpp"
#include "layout/pixels.hpp"

namespace veltrane {

// A style sheet for every widget on the default display, above the theme's, for as long as it
// lives. Loaded again at each text size.
class DisplayStyle {
 public:
  DisplayStyle() : m_provider(gtk_css_provider_new()) {
    gtk_style_context_add_provider_for_display(gdk_display_get_default(),
                                               GTK_STYLE_PROVIDER(m_provider.get()),
                                               GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  ~DisplayStyle() {
    gtk_style_context_remove_provider_for_display(gdk_display_get_default(),
                                                  GTK_STYLE_PROVIDER(m_provider.get()));
  }
  DisplayStyle(const DisplayStyle&) = delete;
  DisplayStyle& operator=(const DisplayStyle&) = delete;

  void Load(const std::string& css) {
    // GTK 4.12 names it load_from_string; Debian 12 has 4.8.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_css_provider_load_from_data(m_provider.get(), css.data(), static_cast<gssize>(css.size()));
    G_GNUC_END_IGNORE_DEPRECATIONS
  }

 private:
  GObjectPtr<GtkCssProvider> m_provider;
};

// A length of the style sheet, `pixels` at 96 dpi, at the desktop's text size. Whole pixels:
// GTK lays out a fraction of one as a half-pixel shift of the box. Fonts are given in points,
// which GTK itself scales.
inline std::string ScaledPx(int pixels, int xft_dpi) {
  return std::to_string(std::lround(static_cast<double>(pixels) * xft_dpi / kStandardXftDpi)) +
         "px";
}

}  // namespace veltrane
