#pragma once

// Top-level windows and selections of an X display, as a window manager would see them.

#include <sys/types.h>

#include <string>

namespace veltrane::e2e {

// The window's UTF-8 title (_NET_WM_NAME); GTK writes the legacy WM_NAME in the locale's
// encoding, which may not hold the title.
std::string TitleOf(const std::string& display, unsigned long window);

// Whether some client holds the CLIPBOARD selection of the display.
bool HasClipboardOwner(const std::string& display);

// The X windows that are mapped on the display with a title.
int VisibleNamedWindows(const std::string& display);

// The mapped top-level window of the process whose UTF-8 title holds the text, as its X id in
// decimal; "" while there is none.
std::string MappedWindowOf(const std::string& display, pid_t pid, const std::string& title_part);

// Where the window's top left corner lies on the screen, in pixels.
struct ScreenPosition {
  int x = 0, y = 0;
};
ScreenPosition ScreenPositionOf(const std::string& display, unsigned long window);

}  // namespace veltrane::e2e
