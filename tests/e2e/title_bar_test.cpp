// The window's title bar where GTK draws it itself, on Wayland (a headless Weston of the test's
// own): whatever buttons the desktop's layout (org.gnome.desktop.wm.preferences button-layout)
// puts beside the title, at any text size, the window is as wide as its form and the title is
// shortened instead; a change of the layout while the program runs is followed. Where a window
// manager draws the title bar, the program draws none: the window manager tests' part.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "text_size_expectations.hpp"
#include "weston_fixture.hpp"

namespace veltrane::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "Veltrane免费网络电话 - 无限回拨";

struct TitleBarCase {
  const char* name;
  const char* layout;      // button-layout at the start
  double factor;           // text-scaling-factor
  const char* changed_to;  // the layout once the window is up, or nullptr
};
void PrintTo(const TitleBarCase& c, std::ostream* out) { *out << c.name; }

class TitleBarE2E : public WestonE2E<TitleBarCase> {
 protected:
  void SetUp() override {
#ifndef VELTRANE_GTK_READS_GSETTINGS_ON_WAYLAND
    GTEST_SKIP() << "GTK 4.21 and later read the desktop's settings on Wayland from the portal "
                    "only";
#endif
    WriteSettings(GetParam().layout);
    StartOnWeston({});
  }

  void WriteSettings(const char* layout) {
    std::ostringstream settings;
    settings << "[org/gnome/desktop/interface]\ntext-scaling-factor=" << GetParam().factor
             << "\n[org/gnome/desktop/wm/preferences]\nbutton-layout='" << layout << "'\n";
    WriteKeyfile(settings.str());
  }

  // The window's box and its title's through AT-SPI, once the title bar holds the button.
  struct Seen {
    std::optional<Box> window, title;
    bool button = false;
  };
  Seen Look(const char* button) {
    Seen seen;
    for (const AccessibleNode& node : at.Tree(program->pid())) {
      if (node.role == "frame" && node.name == kTitle) seen.window = node.extents;
      if (node.role == "label" && node.name == kTitle) seen.title = node.extents;
      if ((node.role == "push button" || node.role == "button") && node.name == button) {
        seen.button = true;
      }
    }
    return seen;
  }

  // The window is its form's width, with the title bar above the form, the title inside it.
  void ExpectTheFormsWidth(const TextSizeLayout& layout, const char* button) {
    Seen seen;
    PollUntil(
        [&] {
          return (seen = Look(button)).button && seen.window && seen.title &&
                 seen.window->width == layout.client.width;
        },
        10s, 100ms);
    ASSERT_TRUE(seen.button) << "the title bar has no " << button << " button";
    ASSERT_TRUE(seen.window && seen.title) << "no window or title through AT-SPI";
    EXPECT_EQ(seen.window->width, layout.client.width) << "the title bar widened the window";
    EXPECT_EQ(seen.window->height - layout.client.height > 0, true) << "no title bar drawn";
    EXPECT_GE(seen.title->x, seen.window->x);
    EXPECT_LE(seen.title->x + seen.title->width, seen.window->x + seen.window->width);
    // Shortened, not cut to nothing: a good part of the title still reads.
    EXPECT_GE(seen.title->width, layout.client.width / 3) << "the title was cut short";
  }

};

TEST_P(TitleBarE2E, TheWindowIsAsWideAsItsForm) {
  const TextSizeLayout layout(static_cast<int>(96 * GetParam().factor + 0.5));
  ASSERT_TRUE(ClientAreaComesTo(at, program->pid(), layout));
  const bool minimize = std::string(GetParam().layout).find("minimize") != std::string::npos;
  ExpectTheFormsWidth(layout, minimize ? "Minimize" : "Close");
  if (GetParam().changed_to != nullptr) {
    WriteSettings(GetParam().changed_to);
    ExpectTheFormsWidth(layout, "Minimize");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Weston, TitleBarE2E,
    ::testing::Values(
        TitleBarCase{"CloseOnly", "appmenu:close", 1.0, nullptr},
        TitleBarCase{"UbuntusButtons", "appmenu:minimize,maximize,close", 1.0, nullptr},
        TitleBarCase{"CloseOnlyAt125", "appmenu:close", 1.25, nullptr},
        TitleBarCase{"UbuntusButtonsAt125", "appmenu:minimize,maximize,close", 1.25, nullptr},
        TitleBarCase{"ButtonsOnTheLeft", "close,minimize,maximize:", 1.0, nullptr},
        TitleBarCase{"LiveCloseToUbuntusButtons", "appmenu:close", 1.0,
                     "appmenu:minimize,maximize,close"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
