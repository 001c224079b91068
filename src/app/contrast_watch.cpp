#include "app/contrast_watch.hpp"

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/settings.h>

#include <cmath>
#include <string>

namespace veltrane {

namespace {

// The theme that GTK uses: GTK_THEME ("name" or "name:variant") over the desktop's setting.
std::string ThemeName(Gtk::Settings& settings) {
  if (const char* forced = g_getenv("GTK_THEME"); forced && *forced) {
    const std::string name = forced;
    return name.substr(0, name.find(':'));
  }
  return settings.property_gtk_theme_name().get_value();
}

bool HighContrastAsked(Gtk::Settings& settings) {
  const std::string theme = ThemeName(settings);
  if (theme == "HighContrast" || theme == "HighContrastInverse") return true;
#if GTK_CHECK_VERSION(4, 20, 0)
  GtkInterfaceContrast contrast = GTK_INTERFACE_CONTRAST_NO_PREFERENCE;
  g_object_get(settings.gobj(), "gtk-interface-contrast", &contrast, nullptr);
  if (contrast == GTK_INTERFACE_CONTRAST_MORE) return true;
#endif
  return false;
}

Colour FromRgba(const GdkRGBA& rgba) {
  const auto channel = [](float v) { return static_cast<int>(std::lround(v * 255)); };
  return {channel(rgba.red), channel(rgba.green), channel(rgba.blue)};
}

// The colour that the theme paints the window with. GTK 4 tells it only through the theme's
// named colours, which every theme of GTK's own defines.
Colour WindowBackground(Gtk::Widget& window, Colour otherwise) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStyleContext* style = gtk_widget_get_style_context(window.gobj());
  for (const char* name : {"theme_bg_color", "window_bg_color"}) {
    GdkRGBA rgba;
    if (gtk_style_context_lookup_color(style, name, &rgba)) return FromRgba(rgba);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  return otherwise;
}

}  // namespace

ContrastWatch::ContrastWatch(Gtk::Widget& window, std::function<void()> changed)
    : m_window(window), m_changed(std::move(changed)), m_colours(ColoursFor(Read())) {
  const auto settings = Gtk::Settings::get_default();
  for (const char* name : {"gtk-theme-name", "gtk-application-prefer-dark-theme",
                           "gtk-interface-contrast", "gtk-interface-color-scheme"}) {
    // The last two are GTK 4.20's.
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(settings->gobj()), name)) continue;
    m_settings.push_back(settings->connect_property_changed(
        name, sigc::mem_fun(*this, &ContrastWatch::SettingChanged)));
  }
}

ContrastWatch::~ContrastWatch() {
  for (auto& connection : m_settings) connection.disconnect();
  m_pending.disconnect();
}

Surroundings ContrastWatch::Read() const {
  auto settings = Gtk::Settings::get_default();
  const Surroundings otherwise;
  return {.high_contrast = HighContrastAsked(*settings),
          .window_background = WindowBackground(m_window, otherwise.window_background)};
}

void ContrastWatch::SettingChanged() {
  // GTK loads the theme anew as the setting changes; the theme's colours are read once it has,
  // and once for settings that change together.
  if (m_pending.connected()) return;
  m_pending = Glib::signal_idle().connect([this] {
    const OwnColours colours = ColoursFor(Read());
    if (colours != m_colours) {
      m_colours = colours;
      m_changed();
    }
    return false;
  });
}

}  // namespace veltrane
