/*
 * Runs xsettingsd with a generated configuration file and reads back what the display's XSETTINGS
 * owner publishes. A change rewrites the whole file from the remembered values, signals the daemon
 * to reload it and then polls the display until the new value appears, so the setters return only
 * after clients can read it. Reading goes through the property on the selection owner's window,
 * whose bytes are decoded against the size received; it does not depend on which daemon owns the
 * selection.
 */
#include "xsettings_daemon.hpp"

#include <X11/Xlib.h>
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "processes.hpp"

namespace veltrane::e2e {

namespace {

// The _XSETTINGS_SETTINGS property: byte order, serial, count, then each setting as type,
// name length, name padded to 4 bytes, its last serial and its value.
PublishedSettings Parse(const unsigned char* data, std::size_t size) {
  PublishedSettings settings;
  // The header takes 12 bytes, with the count at offset 8; anything shorter yields no settings.
  if (size < 12) return settings;
  const bool big_endian = data[0] == 1;  // MSBFirst
  const auto card = [&](std::size_t at, int bytes) -> std::uint32_t {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      // Takes the most significant byte first in either order: little-endian bytes 34 12 are read
      // as 12, then 34, giving 0x1234.
      const std::uint32_t byte = data[at + (big_endian ? i : bytes - 1 - i)];
      value = (value << 8) | byte;
    }
    return value;
  };
  const std::uint32_t count = card(8, 4);
  std::size_t at = 12;
  for (std::uint32_t i = 0; i < count && at + 4 <= size; ++i) {
    const int type = data[at];
    const std::size_t name_length = card(at + 2, 2);
    // Rounds up to a multiple of 4: the 7 characters of Xft/DPI take 8 bytes, which puts the value
    // 4 + 8 + 4 = 16 bytes after the setting's start.
    const std::size_t padded = (name_length + 3) / 4 * 4;
    // A truncated property ends the parse here, and the settings read so far are kept.
    if (at + 4 + padded + 4 > size) break;
    const std::string name(reinterpret_cast<const char*>(data + at + 4), name_length);
    at += 4 + padded + 4;  // to the value
    if (type == 0) {        // integer
      if (at + 4 > size) break;
      settings.integers[name] = static_cast<std::int32_t>(card(at, 4));
      at += 4;
    } else if (type == 1) {  // string
      if (at + 4 > size) break;
      const std::size_t length = card(at, 4);
      if (at + 4 + length > size) break;
      settings.strings[name] = std::string(reinterpret_cast<const char*>(data + at + 4), length);
      at += 4 + (length + 3) / 4 * 4;
    } else {  // colour
      at += 8;
    }
  }
  return settings;
}

}  // namespace

// An unreachable display, an absent owner and a missing property all give the same empty result,
// so pollers can simply try again.
PublishedSettings Published(const std::string& display) {
  PublishedSettings settings;
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) return settings;
  const Window owner = XGetSelectionOwner(x, XInternAtom(x, "_XSETTINGS_S0", False));
  if (owner != None) {
    const Atom property = XInternAtom(x, "_XSETTINGS_SETTINGS", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, owner, property, 0, 65536, False, property, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr) {
      if (format == 8) settings = Parse(data, count);
      XFree(data);
    }
  }
  XCloseDisplay(x);
  return settings;
}

std::optional<int> PublishedXftDpi(const std::string& display) {
  const PublishedSettings settings = Published(display);
  const auto found = settings.integers.find("Xft/DPI");
  if (found == settings.integers.end()) return std::nullopt;
  return found->second;
}

XSettingsDaemon::XSettingsDaemon(const std::string& display, int text_dpi,
                                 std::string decoration_layout)
    : m_display(display),
      m_decoration_layout(std::move(decoration_layout)),
      m_config_path(RunPath("xsettingsd-" + std::to_string(std::rand()))) {
  Write(text_dpi);
  m_pid = Spawn({"/usr/bin/xsettingsd", "-c", m_config_path},
                EnvironmentWith({{"DISPLAY", display}}), m_config_path + ".log");
  WaitUntilPublished(text_dpi);
}

XSettingsDaemon::~XSettingsDaemon() {
  StopProcess(m_pid);
  std::remove(m_config_path.c_str());
  std::remove((m_config_path + ".log").c_str());
}

void XSettingsDaemon::SetTextDpi(int text_dpi) {
  Write(text_dpi);
  // SIGHUP makes xsettingsd read its file again, so the file has to be complete by now.
  kill(m_pid, SIGHUP);
  WaitUntilPublished(text_dpi);
}

void XSettingsDaemon::SetThemeName(const std::string& theme) {
  m_theme_name = theme;
  // Passes the current DPI along, because the file is rewritten whole and would otherwise lose it.
  Write(m_text_dpi);
  kill(m_pid, SIGHUP);
  using namespace std::chrono_literals;
  if (!PollUntil(
          [&] {
            const PublishedSettings settings = Published(m_display);
            const auto found = settings.strings.find("Net/ThemeName");
            // An empty theme leaves the line out of the file, so success is then the setting's
            // disappearance.
            return theme.empty() ? found == settings.strings.end()
                                 : found != settings.strings.end() && found->second == theme;
          },
          20s)) {
    throw std::runtime_error("xsettingsd never published the theme " + theme + ": " +
                             ReadWholeFile(m_config_path + ".log"));
  }
}

void XSettingsDaemon::Write(int text_dpi) {
  m_text_dpi = text_dpi;
  std::ofstream config(m_config_path, std::ios::trunc);
  config << "Xft/DPI " << text_dpi * 1024 << "\n";
  if (!m_decoration_layout.empty()) {
    config << "Gtk/DecorationLayout \"" << m_decoration_layout << "\"\n";
  }
  if (!m_theme_name.empty()) config << "Net/ThemeName \"" << m_theme_name << "\"\n";
  // Flushed here so that a failed write is noticed before the daemon is started or signalled.
  if (!config.flush()) throw std::runtime_error("cannot write " + m_config_path);
}

void XSettingsDaemon::WaitUntilPublished(int text_dpi) const {
  using namespace std::chrono_literals;
  // A DPI of 120 is awaited as 122880; no value at all compares unequal, so polling goes on.
  if (!PollUntil([&] { return PublishedXftDpi(m_display) == text_dpi * 1024; }, 20s)) {
    throw std::runtime_error("xsettingsd never published Xft/DPI " + std::to_string(text_dpi) +
                             ": " + ReadWholeFile(m_config_path + ".log"));
  }
}

}  // namespace veltrane::e2e
