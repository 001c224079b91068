// Every text of the window against what lies behind it, read from Xvfb's screenshot with the
// digits typed in every field: High Contrast as GTK takes it on X11 (the theme that GNOME's
// settings daemon publishes over XSETTINGS), its dark forms, and a dark theme; and High Contrast
// turned on and off while the program runs, which brings the design's colours back. GTK on X11
// takes neither contrast nor color-scheme from the settings portal, 4.20 and later included.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "program_fixture.hpp"
#include "text_contrast.hpp"
#include "xsettings_daemon.hpp"

namespace veltrane::e2e {
namespace {

#ifdef VELTRANE_GTK_HAS_INTERFACE_CONTRAST
constexpr bool kGtkHasHighContrastInverse = true;
#else
constexpr bool kGtkHasHighContrastInverse = false;
#endif

struct ContrastCase {
  const char* name;
  const char* xsettings_theme;  // Net/ThemeName, "" for none
  const char* gtk_theme;        // GTK_THEME, "" for none
  double minimum;
  bool gtk_has_it = true;
};
void PrintTo(const ContrastCase& row, std::ostream* out) { *out << row.name; }

class ContrastE2E : public ProgramE2E {
 protected:
  void SetUp() override {}

  void Start(const ContrastCase& row) {
    xsettings.emplace(display.name(), 96);
    if (*row.xsettings_theme) xsettings->SetThemeName(row.xsettings_theme);
    std::map<std::string, std::string> environment;
    if (*row.gtk_theme) environment["GTK_THEME"] = row.gtk_theme;
    StartWith(Announcement::kWelcomeLine, VELTRANE_UNDER_TEST, environment);
    if (HasFatalFailure()) return;
    TypeDigitsInEveryField();
  }

  // As a user fills the form: each field clicked, then typed into.
  void TypeDigitsInEveryField() {
    TypeInto(kText1, "13591234567");
    TypeInto(kText2, "13900000001");
    TypeInto(kText3, "13800000002");
    TypeInto(kText4, "123456");
    // The mask shows once the last key is in.
    const auto texts = WindowTexts(layout);
    const Box mask = std::find_if(texts.begin(), texts.end(), [](const WindowText& text) {
                       return text.name == "Text4";
                     })->box;
    ASSERT_TRUE(PollUntil([&] { return InkContrast(program->Shoot("typed"), mask) > 2; }, 10s))
        << "the password's mask never showed";
    // On to 拨打: no field has the caret, which blinks, and may be drawn in the theme's colour.
    program->Key("Tab");
  }

  // Waits until every text reads at the minimum; the last measure if it never does.
  ::testing::AssertionResult EveryTextComesToRead(double minimum, const std::string& name) {
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot";
    PollUntil(
        [&] {
          last = EveryTextReads(program->Shoot(name), layout, 1, {}, minimum);
          return static_cast<bool>(last);
        },
        20s, 200ms);
    return last;
  }

  static bool SamePixels(const Screenshot& a, const Screenshot& b, Box box) {
    for (int y = box.y + 2; y < box.y + box.height - 2; ++y) {
      for (int x = box.x + 2; x < box.x + box.width - 2; ++x) {
        if (!Near(a.At(x, y), b.At(x, y), 0)) return false;
      }
    }
    return true;
  }

  // Waits until each own text shows its design colour again, and the mask as the design draws
  // it (in `design`).
  ::testing::AssertionResult DesignColoursComeBack(const std::string& name,
                                                   const Screenshot& design) {
    std::string missing;
    const Box mask = layout.Named("Text4").box;
    PollUntil(
        [&] {
          const Screenshot shot = program->Shoot(name);
          missing = NotInDesignColours(shot, layout, 1, {});
          if (!SamePixels(shot, design, mask)) missing += "Text4 ";
          return missing.empty();
        },
        20s, 200ms);
    if (missing.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not in their design colours: " << missing;
  }

  const TextSizeLayout layout{96};
  std::optional<XSettingsDaemon> xsettings;
};

class ContrastTableE2E : public ContrastE2E, public ::testing::WithParamInterface<ContrastCase> {};

TEST_P(ContrastTableE2E, EveryTextReadsAtTheContrastAsked) {
  if (!GetParam().gtk_has_it) GTEST_SKIP() << "GTK before 4.20 has no HighContrastInverse";
  Start(GetParam());
  if (HasFatalFailure()) return;
  const auto read = EveryTextComesToRead(GetParam().minimum, GetParam().name);
  EXPECT_TRUE(read);
  std::printf("%s: %s\n", GetParam().name, read.message());
}

INSTANTIATE_TEST_SUITE_P(
    X11, ContrastTableE2E,
    ::testing::Values(
        ContrastCase{"HighContrast", "HighContrast", "", 7.0},
        ContrastCase{"HighContrastDark", "", "HighContrast:dark", 7.0},
        ContrastCase{"HighContrastInverse", "HighContrastInverse", "", 7.0,
                     kGtkHasHighContrastInverse},
        ContrastCase{"DarkTheme", "", "Adwaita:dark", 4.5}),
    [](const auto& info) { return std::string(info.param.name); });

// High Contrast turned on while the program runs, off, and on again, as GNOME's settings daemon
// publishes it: 7:1 while on, and the design's own colours while off.
TEST_F(ContrastE2E, HighContrastOnAndOffWhileItRuns) {
  Start(ContrastCase{"Plain", "", "", 0});
  if (HasFatalFailure()) return;
  const Screenshot design = program->Shoot("before");
  ASSERT_TRUE(DesignColoursComeBack("before", design));
  xsettings->SetThemeName("HighContrast");
  EXPECT_TRUE(EveryTextComesToRead(7.0, "on"));
  // GNOME's daemon publishes the user's own theme again.
  xsettings->SetThemeName("Adwaita");
  EXPECT_TRUE(DesignColoursComeBack("off", design));
  xsettings->SetThemeName("HighContrast");
  EXPECT_TRUE(EveryTextComesToRead(7.0, "on-again"));
}

}  // namespace
}  // namespace veltrane::e2e
