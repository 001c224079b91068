// The window at the desktop's text size on Wayland (org.gnome.desktop.interface
// text-scaling-factor), on a headless Weston of the test's own: the setting served by the
// desktop's settings portal, as on a GNOME desktop, where GTK reads it there (from 4.17.1 on), and
// by GSettings from a keyfile of the test's own, where GTK reads it there (before 4.21). Before the start and changed while the
// program runs, and on an output of scale 2. Boxes through AT-SPI; the strip's band, the fields'
// frames and the captions' ink in Weston's screenshot, placed by the pattern's first corner.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <sstream>

#include "text_size_expectations.hpp"
#include "weston_fixture.hpp"

namespace veltrane::e2e {
namespace {

using namespace std::chrono_literals;

enum class Source { kPortal, kGSettings };

struct WaylandCase {
  const char* name;
  Source source;
  double factor;      // text-scaling-factor at the start
  double changed_to;  // once the window is up; 0 for no change
  int output_scale = 1;
};

void PrintTo(const WaylandCase& c, std::ostream* out) { *out << c.name; }

int DpiOf(double factor) { return static_cast<int>(96 * factor + 0.5); }

class WaylandTextSizeE2E : public WestonE2E<WaylandCase> {
 protected:
  void SetUp() override {
#ifndef VELTRANE_GTK_READS_THE_SETTINGS_PORTAL
    if (GetParam().source == Source::kPortal) {
      GTEST_SKIP() << "GTK before 4.17.1 reads the desktop's settings on Wayland from GSettings";
    }
#endif
#ifndef VELTRANE_GTK_READS_GSETTINGS_ON_WAYLAND
    if (GetParam().source == Source::kGSettings) {
      GTEST_SKIP() << "GTK 4.21 and later read the desktop's settings on Wayland from the portal "
                      "only";
    }
#endif
    SetTextScaling(GetParam().factor);
    StartOnWeston({.announcement = standin::Announcement::kStripFixture},
                  GetParam().output_scale);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(service->WaitForRequest("/announce", 20s)) << program->Output();
  }

  // What GNOME Settings does when the user changes Large Text: the portal tells its clients, or
  // GLib's keyfile backend sees the file replaced.
  void SetTextScaling(double factor) {
    if (GetParam().source == Source::kPortal) {
      if (portal) {
        portal->SetTextScalingFactor(factor);
      } else {
        portal.emplace(bus, factor);
      }
      return;
    }
    std::ostringstream settings;
    settings << "[org/gnome/desktop/interface]\ntext-scaling-factor=" << factor << "\n";
    WriteKeyfile(settings.str());
  }

  ::testing::AssertionResult ClientAreaComesTo(const TextSizeLayout& layout) {
    return e2e::ClientAreaComesTo(at, program->pid(), layout);
  }

  std::optional<SettingsPortal> portal;
};

TEST_P(WaylandTextSizeE2E, EveryBoxScalesAndTheStripShowsTheSameBand) {
  const int scale = GetParam().output_scale;
  ASSERT_TRUE(ClientAreaComesTo(TextSizeLayout(DpiOf(GetParam().factor))));
  double factor = GetParam().factor;
  if (GetParam().changed_to != 0) {
    factor = GetParam().changed_to;
    const auto asked = std::chrono::steady_clock::now();
    SetTextScaling(factor);
    ASSERT_TRUE(ClientAreaComesTo(TextSizeLayout(DpiOf(factor)))) << "after the live change";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    RecordProperty("relayout_ms", static_cast<int>(took.count()));
    std::printf("re-laid out %d ms after the setting changed\n", static_cast<int>(took.count()));
  }
  const TextSizeLayout layout(DpiOf(factor));
  ExpectControlsWhereTheTablePutsThem(at.Tree(program->pid()), layout);

  // The client area's place on the output, from the pattern's first corner, once it shows there.
  std::optional<Screenshot> shot;
  Bounds first;
  ASSERT_TRUE(PollUntil(
      [&] {
        shot.emplace(compositor->Shoot("text-size"));
        first = BoundsOf(*shot, kFixtureFirst, 60, Box{0, 0, shot->width(), shot->height()});
        return first.count > 0;
      },
      20s, 200ms))
      << "the test pattern never showed";
  const Box origin{first.left - layout.strip.x * scale, first.top - layout.strip.y * scale, 0, 0};
  ExpectFieldOutlines(*shot, layout, scale, origin);
  ExpectStripBand(*shot, layout, scale, origin);
  ExpectCaptionInkInsideBoxes(*shot, layout, scale, origin);
}

INSTANTIATE_TEST_SUITE_P(
    Weston, WaylandTextSizeE2E,
    ::testing::Values(
        WaylandCase{"PortalLargeText125", Source::kPortal, 1.25, 0},
        WaylandCase{"PortalLive125To150", Source::kPortal, 1.25, 1.5},
        WaylandCase{"PortalLive150To100", Source::kPortal, 1.5, 1.0},
        WaylandCase{"PortalLargeText125OnAnOutputOfScale2", Source::kPortal, 1.25, 0, 2},
        WaylandCase{"GSettingsLargeText125", Source::kGSettings, 1.25, 0},
        WaylandCase{"GSettingsLive125To150", Source::kGSettings, 1.25, 1.5},
        WaylandCase{"GSettingsLive150To100", Source::kGSettings, 1.5, 1.0},
        WaylandCase{"GSettingsLargeText125OnAnOutputOfScale2", Source::kGSettings, 1.25, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
