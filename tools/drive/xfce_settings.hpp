#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace veltrane::e2e {

// The desktop's text size as Xfce keeps it: the xsettings channel of xfconf (its daemon started
// by the session bus), published over XSETTINGS by Xfce's own xfsettingsd. Stopped on
// destruction.
class XfceSettings {
 public:
  // `session` is what a program on the session bus needs in its environment. Returns once the
  // DPI is published; throws if it never is.
  XfceSettings(const std::string& display, std::map<std::string, std::string> session,
               int text_dpi);
  ~XfceSettings();
  XfceSettings(const XfceSettings&) = delete;
  XfceSettings& operator=(const XfceSettings&) = delete;

  // As Xfce's Appearance dialog sets it while programs run.
  void SetTextDpi(int text_dpi);

 private:
  void WaitUntilPublished(int text_dpi) const;

  std::string m_display;
  std::map<std::string, std::string> m_environment;
  std::string m_log;
  pid_t m_pid = -1;
};

}  // namespace veltrane::e2e
