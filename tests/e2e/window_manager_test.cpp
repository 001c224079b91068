// The window under the window managers of Debian's other desktops, each on an Xvfb display of
// the test's own with the desktop's text size served by XSETTINGS (Xfce's own xfsettingsd from
// xfconf under xfwm4, xsettingsd otherwise): the manager draws the one
// title bar (its _NET_FRAME_EXTENTS), the program none of its own (no _GTK_FRAME_EXTENTS), the
// client area is the form's at the text size and follows a change of it. With GTK_CSD=1 the
// program draws the title bar instead, and the manager none, and the title gives way. GNOME Shell's
// own rows are the gnome tests'. KDE's kwin_x11 is left out: it brings 137 packages, 168 MB.

#include <gtest/gtest.h>

#include <filesystem>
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
  // The text size as Xfce keeps it (xfconf and xfsettingsd), or else served by xsettingsd.
  bool xfce_settings = false;
  // GTK_CSD=1: the program draws its title bar itself, with Ubuntu's buttons beside the title.
  bool client_side = false;
};
void PrintTo(const ManagerCase& c, std::ostream* out) { *out << c.name; }

class WindowManagerE2E : public ProgramE2E, public ::testing::WithParamInterface<ManagerCase> {
 protected:
  void SetUp() override {
    if (GetParam().xfce_settings) {
      xfce.emplace(display.name(), bus.Environment(), GetParam().dpi);
    } else {
      settings.emplace(display.name(), GetParam().dpi,
                       GetParam().client_side ? "appmenu:minimize,maximize,close" : "");
    }
    auto environment = bus.Environment();
    environment["DISPLAY"] = display.name();
    // What the manager keeps of its own goes to a home of the test's.
    const std::string home = RunPath(std::string("home-") + GetParam().name);
    std::filesystem::create_directories(home);
    environment["HOME"] = home;
    environment["XDG_CONFIG_HOME"] = home + "/.config";
    environment["XDG_CACHE_HOME"] = home + "/.cache";
    manager = Spawn(GetParam().command, EnvironmentWith(environment),
                    RunPath(std::string(GetParam().name) + ".log"));
    ASSERT_TRUE(PollUntil(
        [&] {
          return X("xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
        },
        20s, 50ms))
        << "the window manager never started: "
        << ReadWholeFile(RunPath(std::string(GetParam().name) + ".log"));
    std::map<std::string, std::string> environment_of_program;
    if (GetParam().client_side) environment_of_program["GTK_CSD"] = "1";
    StartWith(Announcement::kWelcomeLine, VELTRANE_UNDER_TEST, environment_of_program);
    window = program->WaitForWindow();
  }
  void TearDown() override {
    ProgramE2E::TearDown();
    if (manager > 0) StopProcess(manager);
  }

  std::string X(const std::string& command) {
    return RunCommand("DISPLAY=" + display.name() + " " + command + " 2>&1");
  }

  // A frame around the window: left, right, top, bottom; none if it has none. The manager's is
  // _NET_FRAME_EXTENTS, the part of the window that GTK draws outside its title bar and form
  // (its shadows) _GTK_FRAME_EXTENTS.
  std::optional<std::vector<int>> Frame(const char* property) {
    const std::string line = X("xprop -id " + window + " " + property);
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
    PollUntil([&] { return (frame = Frame("_NET_FRAME_EXTENTS")).has_value(); }, 10s, 100ms);
    ASSERT_TRUE(frame) << "the manager draws no frame";
    EXPECT_GT((*frame)[2], 0) << "the manager draws no title bar";
    EXPECT_NE(X("xprop -id " + window + " _GTK_FRAME_EXTENTS").find("not found"), std::string::npos)
        << "the program draws decorations of its own";
  }

  // The program's own title bar above the form, the window as wide as the form: the title gives
  // way to the buttons. Without a compositor GTK draws no shadows, and sets no extents for them.
  void ExpectTheProgramsTitleBar(const TextSizeLayout& layout) {
    int width = 0, height = 0;
    PollUntil(
        [&] {
          const auto shadows = Frame("_GTK_FRAME_EXTENTS").value_or(std::vector<int>{0, 0, 0, 0});
          const Screenshot shot = program->Shoot("size");
          width = shot.width() - shadows[0] - shadows[1];
          height = shot.height() - shadows[2] - shadows[3];
          return width == layout.client.width && height > layout.client.height;
        },
        10s, 100ms);
    EXPECT_GT(height, layout.client.height) << "the program draws no title bar of its own";
    EXPECT_EQ(width, layout.client.width) << "the title bar widened the window";
    const auto managers = Frame("_NET_FRAME_EXTENTS");
    EXPECT_TRUE(!managers || (*managers)[2] == 0) << "a second title bar, the manager's";
  }

  void ExpectOneTitleBar(const TextSizeLayout& layout) {
    if (GetParam().client_side) return ExpectTheProgramsTitleBar(layout);
    ExpectTheManagersTitleBarAlone(layout);
  }

  std::optional<XSettingsDaemon> settings;
  std::optional<XfceSettings> xfce;
  pid_t manager = -1;
  std::string window;
};

TEST_P(WindowManagerE2E, DrawsTheOneTitleBarAroundTheForm) {
  ExpectOneTitleBar(TextSizeLayout(GetParam().dpi));
  if (xfce) {
    xfce->SetTextDpi(GetParam().changed_to);
  } else {
    settings->SetTextDpi(GetParam().changed_to);
  }
  ExpectOneTitleBar(TextSizeLayout(GetParam().changed_to));
}

INSTANTIATE_TEST_SUITE_P(
    X11, WindowManagerE2E,
    ::testing::Values(ManagerCase{"Xfwm4", {"/usr/bin/xfwm4", "--compositor=off"}, 96, 120, true},
                      ManagerCase{
                          "Xfwm4At120", {"/usr/bin/xfwm4", "--compositor=off"}, 120, 96, true},
                      ManagerCase{"Metacity", {"/usr/bin/metacity"}, 96, 120},
                      ManagerCase{"MetacityAt120", {"/usr/bin/metacity"}, 120, 96},
                      ManagerCase{"Xfwm4ComposingWithGtkCsd",
                                  {"/usr/bin/xfwm4", "--compositor=on"},
                                  96,
                                  120,
                                  false,
                                  true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
