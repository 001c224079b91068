/*
 * Answers questions about titles, owners, positions and the clipboard of an X display, each call
 * over a connection of its own that is closed before it returns. The window searches share one
 * path: the root's viewable children are listed, frames are replaced by the client windows inside
 * them, and the results are then judged by their properties. Nothing is kept between calls, so an
 * answer is a snapshot. A display that cannot be opened throws.
 */
#include "x_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <stdexcept>
#include <vector>

namespace veltrane::e2e {

namespace {

// The property's data, if the window has it with that type and format; `items` counts its
// elements (bytes for format 8, longs for format 32, as Xlib hands them out).
std::string PropertyData(Display* x, Window window, const char* name, Atom type, int format,
                         unsigned long* items = nullptr) {
  Atom actual_type = None;
  int actual_format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  std::string value;
  // The length is in 32-bit units, so at most 16384 bytes are read and a longer value is cut off.
  if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 4096, False, type,
                         &actual_type, &actual_format, &count, &remaining, &data) == Success &&
      data != nullptr) {
    if (actual_type == type && actual_format == format) {
      // Xlib widens format 32 items to long, so where long has 8 bytes a single item takes 8 bytes
      // here, not 4.
      const std::size_t element = format == 32 ? sizeof(long) : static_cast<std::size_t>(format / 8);
      value.assign(reinterpret_cast<char*>(data), count * element);
      if (items != nullptr) *items = count;
    }
    XFree(data);
  }
  return value;
}

std::string Utf8Property(Display* x, Window window, const char* name) {
  return PropertyData(x, window, name, XInternAtom(x, "UTF8_STRING", False), 8);
}

// The process that says it owns the window (_NET_WM_PID), or -1.
long WindowPid(Display* x, Window window) {
  unsigned long items = 0;
  const std::string data = PropertyData(x, window, "_NET_WM_PID", XA_CARDINAL, 32, &items);
  // The count guards the read: a missing or mistyped property gives an empty string with no long
  // in it.
  return items == 1 ? *reinterpret_cast<const long*>(data.data()) : -1;
}

struct DisplayConnection {
  explicit DisplayConnection(const std::string& name) : x(XOpenDisplay(name.c_str())) {
    if (x == nullptr) throw std::runtime_error("cannot open display " + name);
  }
  ~DisplayConnection() { XCloseDisplay(x); }
  Display* x;
};

// The mapped children of a window.
std::vector<Window> MappedChildren(Display* x, Window parent_window) {
  Window root_return, parent;
  Window* children = nullptr;
  unsigned int count = 0;
  std::vector<Window> mapped;
  if (XQueryTree(x, parent_window, &root_return, &parent, &children, &count) == 0) {
    return mapped;
  }
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    // IsViewable also requires mapped ancestors, so a mapped window inside a hidden one is left
    // out.
    if (XGetWindowAttributes(x, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable) {
      mapped.push_back(children[i]);
    }
  }
  if (children != nullptr) XFree(children);
  return mapped;
}

// The programs' top-level windows: the mapped children of the root window when no window
// manager runs, and the windows that a window manager has put in its frames when one does.
std::vector<Window> MappedTopLevels(Display* x) {
  std::vector<Window> windows;
  for (const Window top : MappedChildren(x, DefaultRootWindow(x))) {
    // Looked up without creating it: None means that the name is unknown to the server, so no
    // window can carry it.
    const Atom state = XInternAtom(x, "WM_STATE", True);
    bool framed = false;
    for (const Window child : MappedChildren(x, top)) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, left = 0;
      unsigned char* data = nullptr;
      // Only the type matters here: it stays None when the child lacks the property, whatever its
      // value would be.
      if (state != None && XGetWindowProperty(x, child, state, 0, 1, False, AnyPropertyType,
                                              &type, &format, &items, &left, &data) == Success &&
          type != None) {
        windows.push_back(child);
        framed = true;
      }
      if (data != nullptr) XFree(data);
    }
    // Without a managed child the window stands for itself, as popups that bypass the window
    // manager do.
    if (!framed) windows.push_back(top);
  }
  return windows;
}

}  // namespace

bool HasClipboardOwner(const std::string& display) {
  const DisplayConnection connection(display);
  return XGetSelectionOwner(connection.x, XInternAtom(connection.x, "CLIPBOARD", False)) != None;
}

std::string TitleOf(const std::string& display, unsigned long window) {
  const DisplayConnection connection(display);
  return Utf8Property(connection.x, window, "_NET_WM_NAME");
}

int VisibleNamedWindows(const std::string& display) {
  const DisplayConnection connection(display);
  int named = 0;
  for (const Window window : MappedTopLevels(connection.x)) {
    char* legacy = nullptr;
    const bool has_legacy = XFetchName(connection.x, window, &legacy) != 0 && legacy != nullptr;
    if (legacy != nullptr) XFree(legacy);
    if (has_legacy || !Utf8Property(connection.x, window, "_NET_WM_NAME").empty()) ++named;
  }
  return named;
}

std::string MappedWindowOf(const std::string& display, pid_t pid, const std::string& title_part) {
  const DisplayConnection connection(display);
  for (const Window candidate : MappedTopLevels(connection.x)) {
    // A window without a process id yields -1 and so matches no real process; an empty
    // `title_part` matches any title, even a missing one.
    if (WindowPid(connection.x, candidate) == pid &&
        Utf8Property(connection.x, candidate, "_NET_WM_NAME").find(title_part) !=
            std::string::npos) {
      return std::to_string(candidate);
    }
  }
  return "";
}

ScreenPosition ScreenPositionOf(const std::string& display, unsigned long window) {
  Display* x = XOpenDisplay(display.c_str());
  if (x == nullptr) throw std::runtime_error("cannot open the display " + display);
  ScreenPosition position;
  Window child = None;
  // Translating the window's own origin into root coordinates takes the frames in between into
  // account; its attributes give a position relative to the parent only.
  XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &position.x, &position.y, &child);
  XCloseDisplay(x);
  return position;
}

}  // namespace veltrane::e2e
