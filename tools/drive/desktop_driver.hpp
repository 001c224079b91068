#pragma once

// Drives the built program as a person would: its own Xvfb display, real X input
// through xdotool, screenshots through ImageMagick, and the process tree through /proc.

#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;
struct _GVariant;

namespace veltrane::e2e {

std::string RunCommand(const std::string& command);

// Gives this process a network of its own, with a loopback that no other process sees, so that
// the fixed port of the stand-in is free whatever else runs on the machine. An ordinary user gets
// it through a user namespace that maps the user to itself. Call before any thread starts;
// throws with the kernel's reason when it refuses.
void EnterPrivateNetwork();

// Starts the program with that environment, its input from /dev/null and its output, both
// streams, into the file; `pass_fd`, when given, reaches it as its descriptor 3. Throws if it
// cannot be started.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& output_path, int pass_fd = -1);
// This process's environment with the overrides, less WAYLAND_DISPLAY.
std::vector<std::string> EnvironmentWith(const std::map<std::string, std::string>& overrides);

// A folder of this process's own under TMPDIR, removed with its contents when the process ends.
const std::string& RunDirectory();

// Checks the condition every interval until it holds or the timeout passes; returns whether it
// held.
bool PollUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds interval = std::chrono::milliseconds(50));

// An Xvfb server on a free display number that has taken a first connection, stopped on
// destruction.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;
  const std::string& name() const { return m_name; }

 private:
  bool TryStart(int number);
  void Stop();

  pid_t m_pid = -1;
  std::string m_name;
  std::string m_log_path;
  _XDisplay* m_keeper = nullptr;
};

// A D-Bus session bus of its own for the display, as a desktop session has, with a runtime
// folder (XDG_RUNTIME_DIR) of its own; stopped on destruction.
class SessionBus {
 public:
  explicit SessionBus(const std::string& display);
  ~SessionBus();
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;
  const std::string& address() const { return m_address; }
  const std::string& runtime_directory() const { return m_runtime_directory; }
  // Starts the accessibility bus now, as a desktop session does at login
  // (at-spi-dbus-bus.desktop, in the autostart's first phase). Without this, the session bus
  // starts it when the first GTK window asks for it, and that window waits. Throws if it cannot.
  void StartAccessibilityBus() const;
  // Tells every client, through the accessibility bus's status, that a screen reader runs, as
  // the desktop's accessibility settings do. Throws if it cannot.
  void TurnOnScreenReaderMode() const;
  // What a program on this bus needs in its environment.
  std::map<std::string, std::string> Environment() const {
    return {{"DBUS_SESSION_BUS_ADDRESS", m_address}, {"XDG_RUNTIME_DIR", m_runtime_directory}};
  }

 private:
  // Whether the accessibility bus's status has the property (it varies with at-spi2-core).
  bool HasAccessibilityStatus(const char* property) const;
  // A call to the accessibility bus's launcher on the session bus; takes a floating
  // `parameters`. Throws with `failure` and D-Bus's reason.
  void CallAccessibilityLauncher(const char* interface, const char* method,
                                 _GVariant* parameters, const char* failure) const;

  std::string m_runtime_directory;
  pid_t m_pid = -1;
  std::string m_address;
};

// The window's UTF-8 title (_NET_WM_NAME); GTK writes the legacy WM_NAME in the locale's
// encoding, which may not hold the title.
std::string TitleOf(const std::string& display, unsigned long window);

// Whether some client holds the CLIPBOARD selection of the display.
bool HasClipboardOwner(const std::string& display);

struct Rgb {
  int red, green, blue;
};

// Whether the pixel has the colour, each channel within the tolerance.
inline bool Near(const Rgb& pixel, const Rgb& colour, int tolerance) {
  return std::abs(pixel.red - colour.red) <= tolerance &&
         std::abs(pixel.green - colour.green) <= tolerance &&
         std::abs(pixel.blue - colour.blue) <= tolerance;
}

// "#rrggbb", as a page's style gives a colour.
Rgb RgbFromHex(const std::string& hex);

class Screenshot {
 public:
  // The window's own contents; coordinates are relative to its client area.
  Screenshot(const std::string& display, const std::string& window, const std::string& png_path);
  Rgb At(int x, int y) const;
  int width() const { return m_width; }
  int height() const { return m_height; }
  // Pixels in [x0, x1) × [y0, y1) within the tolerance of the colour.
  int Count(int x0, int y0, int x1, int y1, Rgb colour, int tolerance = 24) const;

 private:
  int m_width = 0, m_height = 0;
  std::vector<unsigned char> m_rgb;
};

// The built program, started on a display with its output captured to a file.
class ProgramUnderTest {
 public:
  ProgramUnderTest(const std::string& executable, const std::string& display,
                   const std::map<std::string, std::string>& extra_environment = {});
  ~ProgramUnderTest();

  pid_t pid() const { return m_pid; }
  // Waits for the program's window, found by its UTF-8 title and its _NET_WM_PID, to be mapped
  // and drawn; returns its X id.
  std::string WaitForWindow(std::chrono::seconds timeout = std::chrono::seconds(30));
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();
  std::string Output() const;
  std::vector<pid_t> Descendants() const;
  // The program and every process below it.
  std::vector<pid_t> Tree() const;

  // Real X input relative to the window's client area. Each returns once the X server holds
  // the input; the program takes it in order, so a test waits on what the input brings about.
  void Click(int x, int y);
  void Type(const std::string& text);
  void Key(const std::string& keys);
  Screenshot Shoot(const std::string& name) const;
  // What a window manager sends when the user closes the window from its title bar.
  void CloseFromTitleBar();

 private:
  std::string Xdo(const std::string& arguments) const;

  std::string m_display;
  std::string m_window;
  std::string m_output_path;
  pid_t m_pid = -1;
  std::optional<int> m_status;
};

bool ProcessGone(pid_t pid);

// Waits until every one of the processes has exited; returns whether they all did in time.
bool WaitUntilGone(const std::vector<pid_t>& pids, std::chrono::milliseconds timeout);

// The process name as the kernel keeps it (at most 15 characters).
std::string ProcessName(pid_t pid);

// Proportional set size of the processes together, in kB.
long PssKilobytes(const std::vector<pid_t>& pids);

// Memory that the processes wrote and hold alone, in kB: unlike PSS it does not shrink when
// other processes happen to map the same libraries, and unlike clean private pages it does not
// grow as pages of a large font file are first read.
long PrivateDirtyKilobytes(const std::vector<pid_t>& pids);

// The X windows that are mapped on the display with a title.
int VisibleNamedWindows(const std::string& display);

// Regular files below the roots, changed at or after the time, that contain any needle. Stays on
// each root's filesystem; a file that cannot be read counts as no match.
std::vector<std::string> FilesContaining(const std::vector<std::string>& roots,
                                         const std::vector<std::string>& needles,
                                         std::chrono::system_clock::time_point changed_since);

// Window coordinates of the controls, in pixels.
struct Point {
  int x, y;
};
inline constexpr Point kText1{144, 17}, kText2{144, 41}, kText3{144, 65}, kText4{144, 89};
inline constexpr Point kCommand1{244, 20}, kCommand2{244, 52}, kCommand3{244, 84};
inline constexpr Point kLabel5{60, 171}, kLabel6{252, 172};
// The status strip: [16, 281) × [120, 145).
inline constexpr int kStripLeft = 16, kStripTop = 120, kStripRight = 281, kStripBottom = 145;
inline constexpr int kStripPixels = (kStripRight - kStripLeft) * (kStripBottom - kStripTop);

}  // namespace veltrane::e2e
