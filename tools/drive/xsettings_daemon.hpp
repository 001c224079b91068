#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>

namespace veltrane::e2e {

// The desktop's settings for one X display, published over XSETTINGS by Debian's xsettingsd as
// GNOME's settings daemon publishes them; stopped on destruction. A text DPI of 96 × the text
// scaling factor (Large Text: 1.25) is what GTK takes as gtk-xft-dpi.
class XSettingsDaemon {
 public:
  // Returns once the display's XSETTINGS owner publishes the DPI; throws if it never does. A
  // decoration layout, if given, is the title bar's buttons (Gtk/DecorationLayout).
  XSettingsDaemon(const std::string& display, int text_dpi,
                  std::string decoration_layout = "");
  ~XSettingsDaemon();
  XSettingsDaemon(const XSettingsDaemon&) = delete;
  XSettingsDaemon& operator=(const XSettingsDaemon&) = delete;

  // A change while programs run, as when the user turns on Large Text: the daemon reads its
  // file again on SIGHUP. Returns once the new value is published.
  void SetTextDpi(int text_dpi);
  // The theme (Net/ThemeName), as GNOME's daemon publishes HighContrast while High Contrast is
  // on; "" for none. Returns once published.
  void SetThemeName(const std::string& theme);

 private:
  void Write(int text_dpi);
  void WaitUntilPublished(int text_dpi) const;

  std::string m_display;
  std::string m_decoration_layout;
  std::string m_theme_name;
  int m_text_dpi = 96;
  std::string m_config_path;
  pid_t m_pid = -1;
};

// What the display's XSETTINGS owner publishes, by name; nothing while no owner does.
struct PublishedSettings {
  std::map<std::string, int> integers;
  std::map<std::string, std::string> strings;
};
PublishedSettings Published(const std::string& display);

// Xft/DPI as the display's XSETTINGS owner publishes it, in dots per inch × 1024; nothing while
// no owner publishes it.
std::optional<int> PublishedXftDpi(const std::string& display);

}  // namespace veltrane::e2e
