// Every text of the window against what lies behind it, read from Xvfb's screenshot with the
// digits typed in every field: High Contrast as GTK takes it on X11 (the theme that GNOME's
// settings daemon publishes over XSETTINGS), its dark form, a dark theme, and, from GTK 4.20 on,
// the settings portal's contrast and color-scheme; and High Contrast turned on and off while
// the program runs, which brings the design's colours back.

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "program_fixture.hpp"
#include "settings_portal.hpp"
#include "text_contrast.hpp"
#include "xsettings_daemon.hpp"

namespace veltrane::e2e {
namespace {

#ifdef VELTRANE_GTK_HAS_INTERFACE_CONTRAST
constexpr bool kGtkHasInterfaceContrast = true;
#else
constexpr bool kGtkHasInterfaceContrast = false;
#endif

// What the design gives its own texts, where their strokes show it at full ink. The password's
// mask has none so thick: it is compared with the design's picture of it.
struct DesignInk {
  const char* name;
  Rgb colour;
};
constexpr DesignInk kDesignInk[] = {{"Text1", {128, 128, 255}}, {"Text2", {255, 0, 255}},
                                    {"Text3", {0, 0, 255}},     {"Label5", {255, 128, 255}},
                                    {"Label6", {255, 0, 0}}};

struct ContrastCase {
  const char* name;
  const char* xsettings_theme;  // Net/ThemeName, "" for none
  const char* gtk_theme;        // GTK_THEME, "" for none
  unsigned portal_contrast;     // the settings portal's, 1 for higher
  unsigned portal_scheme;       // the settings portal's, 1 for prefer-dark
  double minimum;
  bool needs_interface_contrast = false;
};
void PrintTo(const ContrastCase& row, std::ostream* out) { *out << row.name; }

class ContrastE2E : public ProgramE2E {
 protected:
  void SetUp() override {}

  void Start(const ContrastCase& row) {
    xsettings.emplace(display.name(), 96);
    if (*row.xsettings_theme) xsettings->SetThemeName(row.xsettings_theme);
    if (kGtkHasInterfaceContrast) {
      portal.emplace(bus, 1.0);
      if (row.portal_contrast) portal->SetContrast(row.portal_contrast);
      if (row.portal_scheme) portal->SetColorScheme(row.portal_scheme);
    }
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
    const Box mask = WindowTexts(layout)[9].box;
    ASSERT_EQ(WindowTexts(layout)[9].name, "Text4");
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

  // Waits until each own text shows its design colour again, and the mask as the design draws
  // it (in `design`).
  ::testing::AssertionResult DesignColoursComeBack(const std::string& name,
                                                   const Screenshot& design) {
    std::string missing;
    const Box mask = layout.Named("Text4").box;
    PollUntil(
        [&] {
          const Screenshot shot = program->Shoot(name);
          missing.clear();
          for (int y = mask.y + 2; y < mask.y + mask.height - 2 && missing.empty(); ++y) {
            for (int x = mask.x + 2; x < mask.x + mask.width - 2; ++x) {
              if (!Near(shot.At(x, y), design.At(x, y), 0)) {
                missing = "Text4 ";
                break;
              }
            }
          }
          for (const DesignInk& ink : kDesignInk) {
            const Box b = layout.Named(ink.name).box;
            if (shot.Count(b.x, b.y, b.x + b.width, b.y + b.height, ink.colour, 0) == 0) {
              missing += std::string(ink.name) + " ";
            }
          }
          return missing.empty();
        },
        20s, 200ms);
    if (missing.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not in their design colours: " << missing;
  }

  const TextSizeLayout layout{96};
  std::optional<XSettingsDaemon> xsettings;
  std::optional<SettingsPortal> portal;
};

class ContrastTableE2E : public ContrastE2E, public ::testing::WithParamInterface<ContrastCase> {};

TEST_P(ContrastTableE2E, EveryTextReadsAtTheContrastAsked) {
  if (GetParam().needs_interface_contrast && !kGtkHasInterfaceContrast) {
    GTEST_SKIP() << "GTK before 4.20 takes no contrast or color-scheme from the settings portal";
  }
  Start(GetParam());
  if (HasFatalFailure()) return;
  const auto read = EveryTextComesToRead(GetParam().minimum, GetParam().name);
  EXPECT_TRUE(read);
  std::printf("%s: %s\n", GetParam().name, read.message());
}

INSTANTIATE_TEST_SUITE_P(
    X11, ContrastTableE2E,
    ::testing::Values(
        ContrastCase{"HighContrast", "HighContrast", "", 0, 0, 7.0},
        ContrastCase{"HighContrastDark", "", "HighContrast:dark", 0, 0, 7.0},
        ContrastCase{"DarkTheme", "", "Adwaita:dark", 0, 0, 4.5},
        ContrastCase{"PortalHighContrast", "", "", 1, 0, 7.0, true},
        ContrastCase{"PortalHighContrastDark", "", "", 1, 1, 7.0, true},
        ContrastCase{"PortalDarkStyle", "", "", 0, 1, 4.5, true}),
    [](const auto& info) { return std::string(info.param.name); });

// High Contrast turned on while the program runs, off, and on again, as GNOME's settings daemon
// publishes it: 7:1 while on, and the design's own colours while off.
TEST_F(ContrastE2E, HighContrastOnAndOffWhileItRuns) {
  Start(ContrastCase{"Plain", "", "", 0, 0, 0});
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

// From GTK 4.20 on, through the portal's contrast, which GTK gives as gtk-interface-contrast.
TEST_F(ContrastE2E, PortalContrastOnAndOffWhileItRuns) {
  if (!kGtkHasInterfaceContrast) GTEST_SKIP() << "GTK before 4.20 has no gtk-interface-contrast";
  Start(ContrastCase{"Plain", "", "", 0, 0, 0});
  if (HasFatalFailure()) return;
  const Screenshot design = program->Shoot("before");
  ASSERT_TRUE(DesignColoursComeBack("before", design));
  portal->SetContrast(1);
  EXPECT_TRUE(EveryTextComesToRead(7.0, "on"));
  portal->SetContrast(0);
  EXPECT_TRUE(DesignColoursComeBack("off", design));
}

}  // namespace
}  // namespace veltrane::e2e
