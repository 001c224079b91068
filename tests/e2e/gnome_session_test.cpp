// The built program in a GNOME Shell session of the test's own, as a Debian user has one: started
// from its desktop entry as the shell starts applications, natively on Wayland and on Xwayland;
// the desktop's Large Text and Dark Style changed while it runs, and seen in the shell's own
// screenshot; keys typed through mutter's remote desktop API while Orca listens; the community
// link opening the session's default browser; and the desktop's proxy settings followed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>

#include "accessibility_client.hpp"
#include "desktop_driver.hpp"
#include "gnome_session.hpp"
#include "launched_program.hpp"
#include "recording_proxy.hpp"
#include "screen_reader.hpp"
#include "standin_service.hpp"
#include "text_size_expectations.hpp"

namespace veltrane::e2e {
namespace {

using namespace std::chrono_literals;

constexpr unsigned kTab = 0xff09, kSpace = 0x20;
constexpr const char* kEntryName = "net.veltrane.Phone.desktop";

// How the program is started, and so where it draws.
enum class Start {
  kShellNativeWayland,  // the shell's app system, as a click in the overview starts it
  kGioOnXwayland        // `gio launch` of the entry, with GDK_BACKEND=x11
};

int DpiOf(double factor) { return static_cast<int>(96 * factor + 0.5); }

// sRGB relative luminance, and the contrast of two colours as WCAG measures it.
double Luminance(Rgb c) {
  const auto linear = [](int v) {
    const double s = v / 255.0;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red) + 0.7152 * linear(c.green) + 0.0722 * linear(c.blue);
}
double Contrast(Rgb a, Rgb b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the ink in the box against the box's commonest colour, its background.
double InkContrast(const Screenshot& shot, Box box, Rgb* background_out = nullptr) {
  std::map<int, int> counts;
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      const Rgb p = shot.At(x, y);
      ++counts[(p.red << 16) | (p.green << 8) | p.blue];
    }
  }
  int commonest = 0, most = -1;
  for (const auto& [colour, count] : counts) {
    if (count > most) most = count, commonest = colour;
  }
  const Rgb background{commonest >> 16, (commonest >> 8) & 0xff, commonest & 0xff};
  if (background_out) *background_out = background;
  double best = 1;
  for (const auto& [colour, count] : counts) {
    best = std::max(best, Contrast(background, Rgb{colour >> 16, (colour >> 8) & 0xff, colour & 0xff}));
  }
  return best;
}

class GnomeSessionE2E : public ::testing::Test {
 protected:
  void TearDown() override {
    reader.reset();
    program.reset();
    if (service) service->Stop();
  }

  // The session, the stand-in and the accessibility client, in that order: the session covers
  // /tmp before anything runs, and the client takes the session's bus.
  void StartSession(X11Programs x11, double text_scaling = 1.0,
                    standin::Announcement announcement = standin::Announcement::kStripFixture) {
    session.emplace(x11, std::vector<std::string>{VELTRANE_SOURCE_DIR, VELTRANE_BINARY_DIR});
    session->Set("org.gnome.desktop.interface", "text-scaling-factor", std::to_string(text_scaling));
    at.emplace(session->bus().address(), session->display());
    service = std::make_unique<standin::StandInService>(standin::Options{.announcement = announcement});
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
    const std::string app = "imports.gi.Shell.AppSystem.get_default().lookup_app('" +
                            std::string(kEntryName) + "')";
    ASSERT_TRUE(PollUntil([&] { return session->Eval(app + " !== null") == "true"; }, 20s, 100ms))
        << "the shell never found the entry";
    if (how == Start::kShellNativeWayland) {
      session->Eval(app + ".activate()");
    } else {
      auto environment = session->Environment();
      environment["GDK_BACKEND"] = "x11";
      ASSERT_EQ(RunToEnd({"/usr/bin/gio", "launch",
                          session->ApplicationsFolder() + "/" + kEntryName},
                         EnvironmentWith(environment), RunPath("gio-launch.log"), 20s),
                0)
          << ReadWholeFile(RunPath("gio-launch.log"));
    }
    program.emplace(executable, 30s);
    ASSERT_TRUE(at->WaitForApplication(program->pid(), 30s)) << "the program never registered";
    ASSERT_TRUE(service->WaitForRequest("/announce", 20s));
  }

  // Waits until AT-SPI gives the client area the size of the text size.
  ::testing::AssertionResult ClientAreaComesTo(const TextSizeLayout& layout) {
    std::optional<Box> area;
    if (PollUntil(
            [&] {
              area = ClientAreaBox(at->Tree(program->pid()));
              return area && area->width == layout.client.width &&
                     area->height == layout.client.height;
            },
            15s, 100ms)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "the client area is "
           << (area ? std::to_string(area->width) + " × " + std::to_string(area->height) : "none")
           << "; wanted " << layout.client.width << " × " << layout.client.height;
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
          first = BoundsOf(*shot, kFixtureFirst, 60, all);
          last = BoundsOf(*shot, kFixtureLast, 60, all);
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

  std::optional<GnomeSession> session;
  std::optional<AccessibilityClient> at;
  std::unique_ptr<standin::StandInService> service;
  std::optional<LaunchedProgram> program;
  std::unique_ptr<ScreenReader> reader;
};

struct LargeTextCase {
  const char* name;
  X11Programs session_x11;
  Start start;
  double factor;      // at the start
  double changed_to;  // while it runs
};

void PrintTo(const LargeTextCase& c, std::ostream* out) { *out << c.name; }

class GnomeLargeTextE2E : public GnomeSessionE2E,
                          public ::testing::WithParamInterface<LargeTextCase> {};

// Every box where the layout puts it at the text size, before and after the user changes Large
// Text, in the shell's own picture; the window tied by the shell to its desktop entry.
TEST_P(GnomeLargeTextE2E, StartsFromItsEntryAndFollowsLargeTextLive) {
#ifndef VELTRANE_GTK_READS_GSETTINGS_ON_WAYLAND
  if (GetParam().start == Start::kShellNativeWayland) {
    GTEST_SKIP() << "GTK 4.21 and later read the desktop's settings on Wayland from the settings "
                    "portal only, which this session has not";
  }
#endif
  StartSession(GetParam().session_x11, GetParam().factor);
  if (GetParam().start == Start::kGioOnXwayland) {
    session->StartXSettings();
    ASSERT_TRUE(PollUntil(
        [&] { return PublishedXftDpi(session->display()) == DpiOf(GetParam().factor) * 1024; },
        10s));
  }
  Launch(GetParam().start);
  // The windows that the program shows, by the app the shell ties each to.
  const std::string apps = session->Eval(
      "global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() === " +
      std::to_string(program->pid()) +
      ").map(w => imports.gi.Shell.WindowTracker.get_default().get_window_app(w).get_id() + "
      "' ' + w.get_title()).join('|')");
  EXPECT_EQ(apps, std::string("\"") + kEntryName + " Veltrane免费网络电话 - 无限回拨\"")
      << "the shell does not tie the one window to its entry";
  ExpectTheWholeWindowAt(GetParam().factor, std::string(GetParam().name) + "-before");

  session->Set("org.gnome.desktop.interface", "text-scaling-factor",
               std::to_string(GetParam().changed_to));
  ExpectTheWholeWindowAt(GetParam().changed_to, std::string(GetParam().name) + "-after");
}

INSTANTIATE_TEST_SUITE_P(
    GnomeShell, GnomeLargeTextE2E,
    ::testing::Values(
        LargeTextCase{"WaylandBesideXwayland125To150", X11Programs::kXwayland,
                      Start::kShellNativeWayland, 1.25, 1.5},
        LargeTextCase{"WaylandOnly150To100", X11Programs::kNone, Start::kShellNativeWayland, 1.5,
                      1.0},
        LargeTextCase{"Xwayland125To150", X11Programs::kXwayland, Start::kGioOnXwayland, 1.25,
                      1.5},
        LargeTextCase{"Xwayland150To100", X11Programs::kXwayland, Start::kGioOnXwayland, 1.5,
                      1.0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
