#pragma once

// The fixture of the GNOME Shell tests: a session of the test's own (the shell, its buses, its
// settings and its IBus), the program started in it from its desktop entry, and what the tests
// read of it: its accessible tree, its focus as the shell's IBus sees it, and Orca when asked.

#include "gnome_session.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "accessibility_client.hpp"
#include "desktop_driver.hpp"
#include "input_method_messages.hpp"
#include "launched_program.hpp"
#include "locale_environment.hpp"
#include "password_speech.hpp"
#include "program_messages.hpp"
#include "recording_proxy.hpp"
#include "screen_reader.hpp"
#include "standin_service.hpp"
#include "support/query_decoder.hpp"
#include "text_contrast.hpp"
#include "text_size_expectations.hpp"

namespace veltrane::e2e {

using namespace std::chrono_literals;

constexpr unsigned kTab = 0xff09, kSpace = 0x20;
constexpr const char* kEntryName = "net.veltrane.Phone.desktop";

// How the program is started, and so where it draws.
enum class Start {
  kShellNativeWayland,  // the shell's app system, as a click in the overview starts it
  kGioOnXwayland        // `gio launch` of the entry, with GDK_BACKEND=x11
};

#ifdef VELTRANE_GTK_READS_GSETTINGS_ON_WAYLAND
constexpr bool kGtkReadsGSettingsOnWayland = true;
#else
constexpr bool kGtkReadsGSettingsOnWayland = false;
#endif

inline int DpiOf(double factor) { return static_cast<int>(96 * factor + 0.5); }

class GnomeSessionE2E : public ::testing::Test {
 protected:
  void TearDown() override {
    // What the program wrote goes to the session's log, as a desktop's programs' does.
    if (session) ExpectNoProgramMessages(session->Log());
    reader.reset();
    program.reset();
    if (service) service->Stop();
    ibus.reset();
  }

  // The session, the stand-in and the accessibility client, in that order: the session covers
  // /tmp before anything runs, and the client takes the session's bus.
  void StartSession(X11Programs x11, double text_scaling = 1.0,
                    standin::Announcement announcement = standin::Announcement::kStripFixture,
                    const std::string& locale = "C.UTF-8",
                    FirstShell first_shell = FirstShell::kKept) {
    session.emplace(x11, std::vector<std::string>{VELTRANE_SOURCE_DIR, VELTRANE_BINARY_DIR},
                    LocaleEnvironment(locale), first_shell);
    session->Set("org.gnome.desktop.interface", "text-scaling-factor",
                 std::to_string(text_scaling));
    // GTK 4.21 and later read the desktop's settings on Wayland from the settings portal alone,
    // as xdg-desktop-portal passes them on from dconf with GNOME's backend; the session's bus
    // starts it when GTK first asks.
    if (!kGtkReadsGSettingsOnWayland &&
        !std::filesystem::exists("/usr/libexec/xdg-desktop-portal-gnome")) {
      throw std::runtime_error("GNOME's settings portal is not installed (tools/setup.sh does it)");
    }
    WatchTheSessionsIBus();
    at.emplace(session->bus().address(), session->display());
    service =
        std::make_unique<standin::StandInService>(standin::Options{.announcement = announcement});
    service->SetLog({});
    service->Start(VELTRANE_TEST_PORT);
  }

  // The program as a package installs it: its desktop entry, as built, in the user's
  // applications, and its executable by the name the entry gives, on the session's path.
  // Its icons too, so that the shell shows the program's own.
  void Install(const std::string& executable) {
    std::filesystem::create_symlink(executable, session->program_folder() + "/veltrane-phone");
    std::filesystem::copy_file(VELTRANE_DESKTOP_ENTRY,
                               session->ApplicationsFolder() + "/" + kEntryName);
    std::filesystem::create_directories(session->home() + "/.local/share/icons");
    std::filesystem::copy(VELTRANE_SOURCE_DIR "/resources/icons/hicolor",
                          session->home() + "/.local/share/icons/hicolor",
                          std::filesystem::copy_options::recursive);
  }

  void Launch(Start how, const std::string& executable = VELTRANE_IN_GNOME) {
    Install(executable);
    // The shell ties a window to an entry that it knows, and learns of a new one once its
    // monitor of the folders has told it.
    const std::string app =
        "imports.gi.Shell.AppSystem.get_default().lookup_app('" + std::string(kEntryName) + "')";
    ASSERT_TRUE(PollUntil([&] { return session->Eval(app + " !== null") == "true"; }, 20s, 100ms))
        << "the shell never found the entry";
    wayland_window = how == Start::kShellNativeWayland;
    if (wayland_window) {
      session->Eval(app + ".activate()");
    } else {
      auto environment = session->Environment();
      environment["GDK_BACKEND"] = "x11";
      ASSERT_EQ(
          RunToEnd({"/usr/bin/gio", "launch", session->ApplicationsFolder() + "/" + kEntryName},
                   EnvironmentWith(environment), RunPath("gio-launch.log"), 20s),
          0)
          << ReadWholeFile(RunPath("gio-launch.log"));
    }
    program.emplace(executable, 30s);
    ASSERT_TRUE(at->WaitForApplication(program->pid(), 30s)) << "the program never registered";
    ASSERT_TRUE(service->WaitForRequest("/announce", 20s));
    // Keys go where the shell has put the focus: the new window, once it is shown.
    const std::string focus_pid =
        "(global.display.focus_window ? global.display.focus_window.get_pid() : 0)";
    ASSERT_TRUE(PollUntil(
        [&] { return session->Eval(focus_pid) == std::to_string(program->pid()); }, 20s, 50ms))
        << "the window never had the focus";
  }

  // Before the first key: the remote desktop's keyboard made, and the program holding the
  // keyboard. GNOME Shell 48 tells the window that it has the keyboard only at the first key
  // from the new keyboard (its Shift, here); until then GTK has no focus, and drops what comes.
  void ReadyForKeys() {
    session->ConnectKeyboard();
    ASSERT_TRUE(PollUntil([&] { return !FocusedName().empty(); }, 20s, 50ms))
        << "the program never took the keyboard";
  }

  // The first Tab, from 号码 to 刷新. GNOME Shell 43 has been seen to drop the first keys typed
  // through its remote desktop API into a newly shown Wayland window (about 1 run in 4 with 12
  // at once, with Orca or without): GTK never gets them and the focus stays on 号码. A user
  // presses again; so does the test, only while the focus has not moved. Once one key has
  // reached the program, none has been seen lost.
  void TabToTheFirstButton() {
    ReadyForKeys();
    for (int press = 0; press < 3 && FocusedName() == "号码："; ++press) {
      if (press > 0) std::printf("the Tab was dropped before the program; pressed again\n");
      session->PressKey(kTab);
      PollUntil([&] { return FocusedName() != "号码："; }, 5s, 20ms);
    }
    ASSERT_EQ(FocusedName(), "刷新") << "the first Tab did not reach 刷新";
  }

  // The end of the session's log, where the programs that the shell starts write too.
  std::string LogEnd() {
    const std::string log = session->Log();
    return log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  }

  // The control that has the keyboard, through AT-SPI; "" while the window has it not.
  std::string FocusedName() {
    for (const auto& node : at->Tree(program->pid())) {
      if (node.focused) return node.name;
    }
    return "";
  }

  ::testing::AssertionResult ClientAreaComesTo(const TextSizeLayout& layout) {
    return e2e::ClientAreaComesTo(*at, program->pid(), layout);
  }

  // The shell's screenshot once the window shows the test pattern, and the client area's place
  // in it, from the pattern's first corner.
  std::pair<Screenshot, Box> ShootWindow(const TextSizeLayout& layout, const std::string& name) {
    std::optional<Screenshot> shot;
    Bounds first;
    Bounds last;
    PollUntil(
        [&] {
          shot.emplace(session->Shoot(name));
          const Box all{0, 0, shot->width(), shot->height()};
          // The first corner's blue is Text3's too: it is looked for where the strip ends.
          last = BoundsOf(*shot, kFixtureLast, 60, all);
          if (last.count == 0) return false;
          first = BoundsOf(
              *shot, kFixtureFirst, 60,
              Box{last.right - layout.strip.width - 2, last.bottom - layout.strip.height - 2,
                  layout.strip.width + 4, layout.strip.height + 4});
          // The whole band, drawn at this size: both corners, as far apart as the strip is wide.
          return first.count > 0 && last.count > 0 &&
                 std::abs((last.right - first.left) - layout.strip.width) <= 2;
        },
        20s, 200ms);
    const Box origin{first.left - layout.strip.x, first.top - layout.strip.y, 0, 0};
    return {*shot, origin};
  }

  void ExpectTheWholeWindowAt(double factor, const std::string& name) {
    const TextSizeLayout layout(DpiOf(factor));
    ASSERT_TRUE(ClientAreaComesTo(layout)) << "at " << factor;
    ExpectControlsWhereTheTablePutsThem(at->Tree(program->pid()), layout);
    const auto [shot, origin] = ShootWindow(layout, name);
    ASSERT_GT(BoundsOf(shot, kFixtureFirst, 60, Box{0, 0, shot.width(), shot.height()}).count, 0)
        << "the test pattern never showed";
    ExpectFieldOutlines(shot, layout, 1, origin);
    ExpectStripBand(shot, layout, 1, origin);
    ExpectCaptionInkInsideBoxes(shot, layout, 1, origin);
  }

  // The IBus that the shell starts for the session, as it does wherever IBus is installed,
  // watched on its bus from before the program starts; null where the session has none.
  void WatchTheSessionsIBus() {
    if (!std::filesystem::exists("/usr/bin/ibus-daemon")) return;
    // The shell writes its IBus's address where every client of the session finds it. It may
    // start IBus again as the session comes up (GNOME Shell 50 does), so the address that is
    // kept is the one whose bus answers.
    const std::string folder = session->home() + "/.config/ibus/bus";
    std::string failure = "no address was written";
    const bool watched = PollUntil(
        [&] {
          std::string address;
          std::error_code missing;
          for (const auto& file : std::filesystem::directory_iterator(folder, missing)) {
            std::ifstream in(file.path());
            for (std::string line; std::getline(in, line);) {
              if (line.rfind("IBUS_ADDRESS=", 0) == 0) address = line.substr(13);
            }
          }
          if (address.empty()) return false;
          try {
            ibus = std::make_unique<BusMonitor>(address);
            return true;
          } catch (const std::runtime_error& error) {
            failure = error.what();
            return false;
          }
        },
        60s, 200ms);
    if (!watched) throw std::runtime_error("the session's IBus never answered: " + failure);
  }

  // Whether the focused control has the focus of the shell's IBus as well: the three number
  // fields take an input method, and nothing else does. Only for a Wayland window: an X11 one
  // gets its keys from Xwayland, in order, and talks to IBus itself.
  bool InputMethodFocusSettled(const std::string& name) {
    if (!ibus || !wayland_window) return true;
    const bool takes_one = name == "号码：" || name == "你的电话：" || name == "对方电话：";
    return FocusedPath(ibus->Messages(), kIBusContext).empty() != takes_one;
  }

  // Waits as a person does, until the control has the focus and the shell knows whether it
  // takes an input method: with IBus in the session, a key pressed before then goes by the
  // field that had the focus, through IBus, and may land after the next one.
  ::testing::AssertionResult FocusComesTo(const std::string& name) {
    // Generous: under load the shell's IBus has followed the focus many seconds late.
    if (PollUntil([&] { return FocusedName() == name && InputMethodFocusSettled(name); }, 60s,
                  50ms)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the focus is on '" << FocusedName() << "', not on '" << name << "', or IBus "
           << (InputMethodFocusSettled(name) ? "has" : "has not") << " followed";
  }
  // Tab, or Shift+Tab, to the control.
  ::testing::AssertionResult TabTo(const std::string& name, bool back = false) {
    session->PressKey(kTab, back);
    return FocusComesTo(name);
  }

  static constexpr const char* kIBusContext = "org.freedesktop.IBus.InputContext";

  std::optional<GnomeSession> session;
  std::optional<AccessibilityClient> at;
  std::unique_ptr<standin::StandInService> service;
  std::optional<LaunchedProgram> program;
  std::unique_ptr<ScreenReader> reader;
  std::unique_ptr<BusMonitor> ibus;
  bool wayland_window = false;
};

}  // namespace veltrane::e2e
