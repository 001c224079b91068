#include "app/contrast_watch.hpp"

#include <cmath>
#include <string>

namespace veltrane {

namespace {

// The theme that GTK uses: GTK_THEME ("name" or "name:variant") over the desktop's setting.
std::string ThemeName(GtkSettings* settings) {
  if (const char* forced = g_getenv("GTK_THEME"); forced && *forced) {
    const std::string name = forced;
    return name.substr(0, name.find(':'));
  }
  g_autofree char* name = nullptr;
  g_object_get(settings, "gtk-theme-name", &name, nullptr);
  return name != nullptr ? name : "";
}

bool HighContrastAsked(GtkSettings* settings) {
  const std::string theme = ThemeName(settings);
  if (theme == "HighContrast" || theme == "HighContrastInverse") return true;
#if GTK_CHECK_VERSION(4, 20, 0)
  GtkInterfaceContrast contrast = GTK_INTERFACE_CONTRAST_NO_PREFERENCE;
  g_object_get(settings, "gtk-interface-contrast", &contrast, nullptr);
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
Colour WindowBackground(GtkWidget* window, Colour otherwise) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  GtkStyleContext* style = gtk_widget_get_style_context(window);
  for (const char* name : {"theme_bg_color", "window_bg_color"}) {
    GdkRGBA rgba;
    if (gtk_style_context_lookup_color(style, name, &rgba)) return FromRgba(rgba);
  }
  G_GNUC_END_IGNORE_DEPRECATIONS
  return otherwise;
}

}  // namespace

ContrastWatch::ContrastWatch(GtkWindow* window, std::function<void()> changed)
    : m_window(GTK_WIDGET(window)), m_changed(std::move(changed)), m_colours(ColoursFor(Read())) {
  GtkSettings* settings = gtk_settings_get_default();
  for (const char* name : {"gtk-theme-name", "gtk-application-prefer-dark-theme",
                           "gtk-interface-contrast", "gtk-interface-color-scheme"}) {
    // The last two are GTK 4.20's.
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(settings), name)) continue;
    m_settings.push_back(Connect<&ContrastWatch::OnSettingChanged>(
        settings, ("notify::" + std::string(name)).c_str(), this, G_CONNECT_AFTER));
  }
}

void ContrastWatch::OnSettingChanged(GtkSettings*, GParamSpec*, gpointer self) {
  static_cast<ContrastWatch*>(self)->SettingChanged();
}

Surroundings ContrastWatch::Read() const {
  const Surroundings otherwise;
  return {.high_contrast = HighContrastAsked(gtk_settings_get_default()),
          .window_background = WindowBackground(m_window, otherwise.window_background)};
}

void ContrastWatch::SettingChanged() {
  // GTK loads the theme anew as the setting changes; the theme's colours are read once it has,
  // and once for settings that change together.
  if (m_pending.Pending()) return;
  m_pending.StartIdle<&ContrastWatch::ReadColours>(this);
}

void ContrastWatch::ReadColours(gpointer self) {
  auto* watch = static_cast<ContrastWatch*>(self);
  const OwnColours colours = ColoursFor(watch->Read());
  if (colours != watch->m_colours) {
    watch->m_colours = colours;
    watch->m_changed();
  }
}

}  // namespace veltrane
