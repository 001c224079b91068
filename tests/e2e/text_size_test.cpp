// The window at the desktop's text size, as a user with Large Text or larger has it: Xft/DPI
// published by xsettingsd, before the start and changed while the program runs, with and without
// a window scale of 2. Each case reads the window's size and every control's box through AT-SPI
// and the screenshot, the band of a test pattern that the strip shows, and where the captions'
// ink lies. The Wayland cases are in wayland_text_size_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "accessibility_client.hpp"
#include "program_fixture.hpp"
#include "text_size_expectations.hpp"

namespace veltrane::e2e {
namespace {

struct TextSizeCase {
  const char* name;
  int dpi;               // what the desktop publishes when the program starts
  int changed_to;        // what it publishes once the window is up; 0 for no change
  int window_scale = 1;  // GDK_SCALE
};

void PrintTo(const TextSizeCase& c, std::ostream* out) { *out << c.name; }

class TextSizeE2E : public ProgramE2E, public ::testing::WithParamInterface<TextSizeCase> {
 protected:
  // Before SetUp starts the stand-in's threads: the client sets the process's environment.
  TextSizeE2E() : at(bus.address(), display.name()) {}

  void SetUp() override {
    settings.emplace(display.name(), GetParam().dpi);
    std::map<std::string, std::string> environment;
    if (GetParam().window_scale != 1) {
      environment["GDK_SCALE"] = std::to_string(GetParam().window_scale);
    }
    StartWith(Announcement::kStripFixture, VELTRANE_UNDER_TEST, environment);
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
  }

  // Waits until the window, seen on the screen and through AT-SPI, has the client area of the
  // text size; says what it saw when it does not.
  ::testing::AssertionResult WindowComesTo(const TextSizeLayout& layout) {
    const int scale = GetParam().window_scale;
    int width = 0, height = 0;
    std::optional<AccessibleNode::Box> area;
    const bool sized = PollUntil(
        [&] {
          const Screenshot shot = program->Shoot("size");
          width = shot.width();
          height = shot.height();
          area = ClientAreaBox(at.Tree(program->pid()));
          return width == layout.client.width * scale && height == layout.client.height * scale &&
                 area && area->width == layout.client.width &&
                 area->height == layout.client.height;
        },
        10s, 100ms);
    if (sized) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the window is " << width << " × " << height << " device pixels and its client area "
           << (area ? std::to_string(area->width) + " × " + std::to_string(area->height) : "none")
           << " through AT-SPI; wanted " << layout.client.width << " × " << layout.client.height
           << " at scale " << scale;
  }

  AccessibilityClient at;
  std::optional<XSettingsDaemon> settings;
};

TEST_P(TextSizeE2E, EveryBoxScalesAndTheStripShowsTheSameBand) {
  const int final_dpi = GetParam().changed_to != 0 ? GetParam().changed_to : GetParam().dpi;
  const int scale = GetParam().window_scale;
  ASSERT_TRUE(PollUntil(
      [&] {
        const Screenshot shot = program->Shoot("pattern");
        return BoundsOf(shot, kFixtureStrip, 40, Box{0, 0, shot.width(), shot.height()}).count >
               1000;
      },
      20s, 100ms))
      << "the test pattern never showed";
  ASSERT_TRUE(WindowComesTo(TextSizeLayout(GetParam().dpi)));
  if (GetParam().changed_to != 0) {
    const auto asked = std::chrono::steady_clock::now();
    settings->SetTextDpi(GetParam().changed_to);
    ASSERT_TRUE(WindowComesTo(TextSizeLayout(final_dpi))) << "after the live change";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    RecordProperty("relayout_ms", static_cast<int>(took.count()));
    std::printf("re-laid out %d ms after the change was published\n",
                static_cast<int>(took.count()));
  }
  const TextSizeLayout layout(final_dpi);

  ExpectControlsWhereTheTablePutsThem(at.Tree(program->pid()), layout);
  const Screenshot shot = program->Shoot("text-size-" + std::to_string(final_dpi));
  ExpectFieldOutlines(shot, layout, scale);
  ExpectStripBand(shot, layout, scale);
  ExpectCaptionInkInsideBoxes(shot, layout, scale);
}

INSTANTIATE_TEST_SUITE_P(
    Desktop, TextSizeE2E,
    ::testing::Values(TextSizeCase{"At96", 96, 0}, TextSizeCase{"At100", 100, 0},
                      TextSizeCase{"At108", 108, 0}, TextSizeCase{"At110", 110, 0},
                      TextSizeCase{"LargeText120", 120, 0},
                      TextSizeCase{"At144", 144, 0}, TextSizeCase{"At192", 192, 0},
                      TextSizeCase{"At120OnAScaleOf2", 120, 0, 2},
                      TextSizeCase{"Live96To144", 96, 144}, TextSizeCase{"Live144To96", 144, 96}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
