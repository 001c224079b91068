// The form's scale on a narrow screen: as wide as the screen, and no narrower than the text size
// makes it.
#include "layout/screen_fit.hpp"

#include <gtest/gtest.h>

#include "layout/pixels.hpp"

namespace veltrane {
namespace {

constexpr int kForm = 4620;  // the client area's width in twips: 308 pixels at 96 dpi
constexpr int Dpi(double dpi) { return static_cast<int>(dpi * 1024 + 0.5); }

struct Case {
  const char* what;
  int text_xft_dpi;
  int screen_width;
  int form_pixels;  // the form's width at the scale given
};

class ScreenFit : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenFit, GivesTheFormItsWidth) {
  const Case& c = GetParam();
  const int xft_dpi = FittedXftDpi(c.text_xft_dpi, c.screen_width, kForm);
  EXPECT_EQ(Pixels(kForm, xft_dpi), c.form_pixels);
  EXPECT_GE(xft_dpi, c.text_xft_dpi) << "smaller than the text size asks";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, ScreenFit,
    ::testing::Values(
        Case{"a phone upright, standard text: the whole width", Dpi(96), 360, 360},
        Case{"a narrow phone", Dpi(96), 320, 320},
        Case{"narrower than the form: never smaller than the text size", Dpi(96), 280, 308},
        Case{"a wide phone", Dpi(96), 412, 412},
        Case{"just under one and a half forms", Dpi(96), 461, 461},
        Case{"one and a half forms: a desktop's rule", Dpi(96), 462, 308},
        Case{"a phone on its side (720 wide): the text size alone", Dpi(96), 720, 308},
        Case{"a desktop", Dpi(96), 1280, 308},
        Case{"Large Text on a desktop", Dpi(120), 1920, 385},
        Case{"Large Text on a phone asks for more than its width", Dpi(120), 360, 385},
        Case{"a larger text that still fits the phone", Dpi(108), 360, 360},
        Case{"width not known yet", Dpi(96), 0, 308},
        Case{"width not known, at Large Text", Dpi(120), 0, 385}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return "Case" + std::to_string(info.index);
    });

TEST(ScreenFitScale, IsAboutOneAndSeventeenHundredthsOnA360PixelPhone) {
  const double scale = static_cast<double>(FittedXftDpi(Dpi(96), 360, kForm)) / Dpi(96);
  EXPECT_NEAR(scale, 1.17, 0.005);
}

// At every width of a phone from the form's own up, the form is that wide: no band is left over,
// and none spills.
TEST(ScreenFitScale, TakesEveryNarrowWidthExactly) {
  for (int width = 308; width < 462; ++width) {
    EXPECT_EQ(Pixels(kForm, FittedXftDpi(Dpi(96), width, kForm)), width) << width;
  }
}

struct ScreenCase {
  int width, height;
  bool phone;
};

class PhoneScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PhoneScreen, IsAPhonesWhicheverWayItIsHeld) {
  const ScreenCase& c = GetParam();
  EXPECT_EQ(IsPhoneScreen(c.width, c.height, kForm), c.phone) << c.width << " × " << c.height;
}

INSTANTIATE_TEST_SUITE_P(Screens, PhoneScreen,
                         ::testing::Values(ScreenCase{360, 720, true}, ScreenCase{720, 360, true},
                                           ScreenCase{412, 915, true}, ScreenCase{461, 1000, true},
                                           ScreenCase{462, 1000, false},
                                           ScreenCase{1280, 800, false},
                                           ScreenCase{768, 1024, false}, ScreenCase{0, 0, false},
                                           ScreenCase{360, 0, false}));

}  // namespace
}  // namespace veltrane
