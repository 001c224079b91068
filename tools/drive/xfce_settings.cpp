/*
 * Sets the text DPI through xfconf-query and holds the caller until xfsettingsd shows the new
 * value on the display. The constructor and later changes use the same setter, which waits only
 * once the daemon has been started.
 */
#include "xfce_settings.hpp"

#include <chrono>
#include <stdexcept>

#include "processes.hpp"
#include "xsettings_daemon.hpp"

namespace veltrane::e2e {

using namespace std::chrono_literals;

XfceSettings::XfceSettings(const std::string& display, std::map<std::string, std::string> session,
                           int text_dpi)
    : m_display(display),
      m_environment(std::move(session)),
      m_log(RunPath("xfsettingsd-" + std::to_string(std::rand()) + ".log")) {
  m_environment["DISPLAY"] = display;
  // Stored before the daemon starts; `m_pid` is still -1, so the setter does not wait for a
  // publisher that is not there yet.
  SetTextDpi(text_dpi);
  m_pid = Spawn({"/usr/bin/xfsettingsd", "--no-daemon", "--replace"},
                EnvironmentWith(m_environment), m_log);
  WaitUntilPublished(text_dpi);
}

XfceSettings::~XfceSettings() {
  if (m_pid > 0) StopProcess(m_pid);
}

void XfceSettings::SetTextDpi(int text_dpi) {
  const std::string log = m_log + ".query";
  if (RunToEnd({"/usr/bin/xfconf-query", "--channel", "xsettings", "--property", "/Xft/DPI",
                "--create", "--type", "int", "--set", std::to_string(text_dpi)},
               EnvironmentWith(m_environment), log, 20s) != 0) {
    throw std::runtime_error("xfconf-query could not set /Xft/DPI: " + ReadWholeFile(log));
  }
  if (m_pid > 0) WaitUntilPublished(text_dpi);
}

void XfceSettings::WaitUntilPublished(int text_dpi) const {
  // XSETTINGS carries the DPI times 1024: 96 is awaited as 98304. A missing setting compares
  // unequal and keeps the polling going.
  if (!PollUntil([&] { return PublishedXftDpi(m_display) == text_dpi * 1024; }, 20s)) {
    throw std::runtime_error("xfsettingsd never published Xft/DPI " + std::to_string(text_dpi) +
                             ": " + ReadWholeFile(m_log));
  }
}

}  // namespace veltrane::e2e
