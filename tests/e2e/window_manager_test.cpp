// The window under the window managers of Debian's other desktops, each on an Xvfb display of
// the test's own with the desktop's text size served by XSETTINGS: the manager draws the one
// title bar (its _NET_FRAME_EXTENTS), the program none of its own (no _GTK_FRAME_EXTENTS), the
// client area is the form's at the text size and follows a change of it. GNOME Shell's own rows
// are the gnome tests'. KDE's kwin_x11 is left out: it brings 137 packages, 168 MB.

#include <gtest/gtest.h>

#include <optional>
#include <regex>

#include "program_fixture.hpp"
#include "text_size_expectations.hpp"

namespace veltrane::e2e {
namespace {

struct ManagerCase {
  const char* name;
  std::vector<std::string> command;
  int dpi;
  int changed_to;
};
void PrintTo(const ManagerCase& c, std::ostream* out) { *out << c.name; }

class WindowManagerE2E : public ProgramE2E, public ::testing::WithParamInterface<ManagerCase> {
 protected:
  void SetUp() override {
    settings.emplace(display.name(), GetParam().dpi);
    auto environment = bus.Environment();
    environment["DISPLAY"] = display.name();
    manager = Spawn(GetParam().command, EnvironmentWith(environment),
                    RunPath(std::string(GetParam().name) + ".log"));
    ASSERT_TRUE(PollUntil(
        [&] {
          return X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
        },
        20s, 50ms))
        << "the window manager never started: "
        << ReadWholeFile(RunPath(std::string(GetParam().name) + ".log"));
    StartWith(Announcement::kWelcomeLine);
    window = program->WaitForWindow();
  }
  void TearDown() override {
    ProgramE2E::TearDown();
    if (manager > 0) StopProcess(manager);
  }

  std::string X(const std::string& command) {
    return RunCommand("DISPLAY=" + display.name() + " " + command + " 2>&1");
  }

  // The manager's frame around the window: left, right, top, bottom; none if it has none.
  std::optional<std::vector<int>> ManagersFrame() {
    const std::string line = X("xprop -id " + window + " _NET_FRAME_EXTENTS");
    std::smatch m;
    if (!std::regex_search(line, m, std::regex("= (\\d+), (\\d+), (\\d+), (\\d+)"))) {
      return std::nullopt;
    }
    return std::vector<int>{std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3]), std::stoi(m[4])};
  }

  void ExpectTheManagersTitleBarAlone(const TextSizeLayout& layout) {
    int width = 0, height = 0;
    PollUntil(
        [&] {
          const Screenshot shot = program->Shoot("size");
          width = shot.width();
          height = shot.height();
          return width == layout.client.width && height == layout.client.height;
        },
        10s, 100ms);
    EXPECT_EQ(width, layout.client.width) << "the client area's width";
    EXPECT_EQ(height, layout.client.height) << "the client area's height";
    std::optional<std::vector<int>> frame;
    PollUntil([&] { return (frame = ManagersFrame()).has_value(); }, 10s, 100ms);
    ASSERT_TRUE(frame) << "the manager draws no frame";
    EXPECT_GT((*frame)[2], 0) << "the manager draws no title bar";
    EXPECT_NE(X("xprop -id " + window + " _GTK_FRAME_EXTENTS").find("not found"), std::string::npos)
        << "the program draws decorations of its own";
  }

  std::optional<XSettingsDaemon> settings;
  pid_t manager = -1;
  std::string window;
};

TEST_P(WindowManagerE2E, DrawsTheOneTitleBarAroundTheForm) {
  ExpectTheManagersTitleBarAlone(TextSizeLayout(GetParam().dpi));
  settings->SetTextDpi(GetParam().changed_to);
  ExpectTheManagersTitleBarAlone(TextSizeLayout(GetParam().changed_to));
}

INSTANTIATE_TEST_SUITE_P(
    X11, WindowManagerE2E,
    ::testing::Values(ManagerCase{"Xfwm4", {"/usr/bin/xfwm4", "--compositor=off"}, 96, 120},
                      ManagerCase{"Xfwm4At120", {"/usr/bin/xfwm4", "--compositor=off"}, 120, 96},
                      ManagerCase{"Metacity", {"/usr/bin/metacity"}, 96, 120},
                      ManagerCase{"MetacityAt120", {"/usr/bin/metacity"}, 120, 96}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
