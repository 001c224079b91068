// The window's own colours at each contrast the desktop asks for: as designed without High
// Contrast on a light window; each at WCAG's 7:1 with High Contrast, and 4.5:1 on a dark window,
// of the same hue and no further from the design than it must be.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/own_colours.hpp"

namespace veltrane {
namespace {

// Checks the colours chosen for a desktop's surroundings by measuring them, without a table of
// expected results. Each case gives the surroundings and a minimum contrast; the test pairs every
// adapted colour with its design colour and the background it is read on, then checks contrast,
// hue and direction of change. Two further tests call the underlying contrast function directly,
// for targets out of reach and for colours without a hue.
void PrintTo(const Colour& c, std::ostream* out) {
  *out << "(" << c.red << ", " << c.green << ", " << c.blue << ")";
}

// HSV hue in degrees.
double Hue(Colour c) {
  const int high = std::max({c.red, c.green, c.blue}), low = std::min({c.red, c.green, c.blue});
  // A grey has no hue, and its span of zero would be divided by below.
  if (high == low) return 0;
  const double span = high - low;
  double hue = 0;
  if (high == c.red) {
    hue = std::fmod((c.green - c.blue) / span, 6.0);
  } else if (high == c.green) {
    hue = (c.blue - c.red) / span + 2;
  } else {
    hue = (c.red - c.green) / span + 4;
  }
  // Adding a full turn lifts negative angles: (255, 128, 255) gives (128 - 255) / 127 = -1, so -60
  // degrees becomes 300.
  return std::fmod(hue * 60 + 360, 360);
}

struct OneColour {
  const char* name;
  Colour design, adapted, behind;
};

// The four fields are read on the field background whatever the window's colour, and only the two
// labels on the window itself.
std::vector<OneColour> Each(const OwnColours& adapted, Colour window) {
  const OwnColours& d = kDesignColours;
  return {{"Text1", d.text1, adapted.text1, kFieldBackground},
          {"Text2", d.text2, adapted.text2, kFieldBackground},
          {"Text3", d.text3, adapted.text3, kFieldBackground},
          {"Text4", d.text4, adapted.text4, kFieldBackground},
          {"Label5", d.label5, adapted.label5, window},
          {"Label6", d.label6, adapted.label6, window}};
}

struct DesktopCase {
  const char* name;
  Surroundings around;
  double minimum;  // 0: the design's colours exactly
};
void PrintTo(const DesktopCase& row, std::ostream* out) { *out << row.name; }

class OwnColoursTest : public ::testing::TestWithParam<DesktopCase> {};

TEST_P(OwnColoursTest, EachReadsAtTheContrastAskedInItsOwnHue) {
  const DesktopCase& row = GetParam();
  const OwnColours adapted = ColoursFor(row.around);
  // Here the colours must be untouched, even one whose contrast is low, so nothing is measured.
  if (row.minimum == 0) {
    EXPECT_EQ(adapted, kDesignColours) << "the design's colours changed";
    return;
  }
  const bool dark = IsDark(row.around.window_background);
  for (const OneColour& c : Each(adapted, row.around.window_background)) {
    const double design_contrast = ContrastRatio(c.design, c.behind);
    const double contrast = ContrastRatio(c.adapted, c.behind);
    // A design colour is kept only if it reaches the minimum with the margin on top; one between
    // the two is still adapted.
    if (design_contrast >= row.minimum * kThinStrokeMargin) {
      EXPECT_EQ(c.adapted, c.design) << c.name << " already read well enough";
      continue;
    }
    EXPECT_GE(contrast, row.minimum) << c.name << " is " << ::testing::PrintToString(c.adapted);
    // No further than it must, with its margin for thin strokes.
    EXPECT_LT(contrast, row.minimum * kThinStrokeMargin * 1.04)
        << c.name << " went further than it must";
    EXPECT_NEAR(Hue(c.adapted), Hue(c.design), 2.0) << c.name << " changed its hue";
    const bool lighter = RelativeLuminance(c.adapted) > RelativeLuminance(c.design);
    // Text in a field may only get darker, while a label gets lighter on a dark window and darker
    // on a light one. The message names the opposite of what happened.
    EXPECT_EQ(lighter, c.behind == kFieldBackground ? false : dark)
        << c.name << " should " << (lighter ? "darken" : "lighten") << " on its background";
  }
}

// High Contrast decides before darkness does: the black window with it asks for the High Contrast
// minimum, and only dark windows without it use the dark one.
INSTANTIATE_TEST_SUITE_P(
    Desktops, OwnColoursTest,
    ::testing::Values(
        DesktopCase{"Adwaita", {.high_contrast = false, .window_background = {246, 245, 244}}, 0},
        DesktopCase{"Breeze", {.high_contrast = false, .window_background = {239, 240, 241}}, 0},
        DesktopCase{"WhiteWindow", {.high_contrast = false, .window_background = {255, 255, 255}},
                    0},
        DesktopCase{"HighContrast", {.high_contrast = true, .window_background = {255, 255, 255}},
                    kHighContrastMinimum},
        DesktopCase{"HighContrastOnGrey",
                    {.high_contrast = true, .window_background = {246, 245, 244}},
                    kHighContrastMinimum},
        DesktopCase{"HighContrastInverse",
                    {.high_contrast = true, .window_background = {0, 0, 0}},
                    kHighContrastMinimum},
        DesktopCase{"HighContrastDark",
                    {.high_contrast = true, .window_background = {34, 34, 38}},
                    kHighContrastMinimum},
        DesktopCase{"DarkStyle", {.high_contrast = false, .window_background = {34, 34, 38}},
                    kDarkWindowMinimum},
        DesktopCase{"AdwaitaDark", {.high_contrast = false, .window_background = {36, 36, 36}},
                    kDarkWindowMinimum}),
    [](const auto& info) { return std::string(info.param.name); });

// Only black on white has 21:1, so neither target can be met and the colour ends at the extreme.
// On mid-grey black reaches about 5.3:1 and white 3.9:1, so red goes to black.
TEST(WithContrastTest, GoesAllTheWayWhereNothingShortOfItReaches) {
  // Even black has less than 21:1 on grey.
  EXPECT_EQ(WithContrast({255, 0, 0}, {128, 128, 128}, 21.0), (Colour{0, 0, 0}));
  // White on this near-black reaches about 18.4:1, the most that any colour can.
  EXPECT_EQ(WithContrast({0, 0, 255}, {20, 20, 20}, 21.0), (Colour{255, 255, 255}));
}

TEST(WithContrastTest, LeavesGreyAndWhiteTheirHue) {
  // This grey has only about 2.6:1 on white, so it has to darken; equal channels afterwards show
  // that it took on no tint.
  const Colour grey = WithContrast({160, 160, 160}, {255, 255, 255}, 7.0);
  EXPECT_EQ(grey.red, grey.green);
  EXPECT_EQ(grey.green, grey.blue);
  EXPECT_GE(ContrastRatio(grey, {255, 255, 255}), 7.0);
}

}  // namespace
}  // namespace veltrane
