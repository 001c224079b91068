// The program on a Linux phone: a Phosh session of the test's own (phoc headless at 360 × 720,
// phosh, squeekboard), the program started from the phone's app grid by a tap, and driven by
// taps alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "accessibility_client.hpp"
#include "bus_monitor.hpp"
#include "call_arrival.hpp"
#include "launched_program.hpp"
#include "locale_environment.hpp"
#include "phosh_session.hpp"
#include "processes.hpp"
#include "program_messages.hpp"
#include "standin_service.hpp"
#include "text_size_expectations.hpp"

namespace veltrane::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEntryName = "net.veltrane.Phone.desktop";

class PhoshSessionE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    session.emplace(std::vector<std::string>{VELTRANE_SOURCE_DIR, VELTRANE_BINARY_DIR},
                    LocaleEnvironment("zh_CN.UTF-8"));
    at.emplace(session->bus().address(), "");
  }

  void TearDown() override {
    program.reset();
    if (started > 0) StopProcess(started);
    if (service) service->Stop();
  }

  void StartService(standin::Announcement announcement) {
    service =
        std::make_unique<standin::StandInService>(standin::Options{.announcement = announcement});
    service->SetLog({});
    service->Start(VELTRANE_TEST_PORT);
  }

  // The program as a package installs it: the executable by its entry's name on the session's
  // path (first, or the grid leaves out an entry whose program it cannot find), then the entry
  // and the icons.
  void Install() {
    std::filesystem::create_symlink(VELTRANE_IN_GNOME, session->program_folder() + "/veltrane-phone");
    std::filesystem::create_directories(session->home() + "/.local/share/icons");
    std::filesystem::copy(VELTRANE_SOURCE_DIR "/resources/icons/hicolor",
                          session->home() + "/.local/share/icons/hicolor",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(VELTRANE_DESKTOP_ENTRY,
                               session->ApplicationsFolder() + "/" + kEntryName);
  }

  // The program's launcher in phosh's app grid, as phosh shows it by default (mobile-friendly
  // programs only), through phosh's own accessible tree.
  std::optional<AccessibleNode> Launcher() {
    for (const AccessibleNode& node : at->Tree(session->shell())) {
      // AT-SPI calls it a "push button" before at-spi2-core 2.5x, a "button" from then on.
      if ((node.role == "push button" || node.role == "button") && node.showing && node.extents &&
          node.name.rfind("Veltrane", 0) == 0) {
        return node;
      }
    }
    return std::nullopt;
  }

  // Installed, then tapped in the grid; returns once the program shows its start page.
  void LaunchFromTheGrid() {
    Install();
    std::optional<AccessibleNode> launcher;
    if (!PollUntil([&] { return (launcher = Launcher()).has_value(); }, 30s, 200ms)) {
      std::string shown;
      for (const AccessibleNode& node : at->Tree(session->shell())) {
        if (node.showing && !node.name.empty()) shown += " [" + node.role + " '" + node.name + "']";
      }
      session->Shoot("no-launcher");
      FAIL() << "the program is not in the app grid; phosh shows" << shown;
    }
    const auto& box = *launcher->extents;
    session->Tap(box.x + box.width / 2, box.y + box.height / 2);
    program.emplace(VELTRANE_IN_GNOME, 30s);
    ASSERT_TRUE(at->WaitForApplication(program->pid(), 30s)) << "the program never registered";
    ASSERT_TRUE(service->WaitForRequest("/announce", 20s));
  }

  // 刷新 tapped: the account that the program made up, and the password that the stand-in gave.
  void Register(const TextSizeLayout& layout, Box origin, std::string* account,
                std::string* password) {
    TapOn(layout, "Command1", origin);
    ASSERT_TRUE(service->WaitForRequest("/phone/?op=reg", 20s)) << "the registration never came";
    ASSERT_TRUE(PollUntil(
        [&] { return !(*account = at->TextOf(program->pid(), "text", "号码：")).empty(); }, 10s));
    *password = service->PasswordOf(*account);
    ASSERT_FALSE(password->empty()) << "no account " << *account;
  }

  // Started by the test itself, in the session's environment with `extra`, its output to `log`.
  void StartDirectly(const std::map<std::string, std::string>& extra, const std::string& log) {
    auto environment = session->Environment();
    for (const auto& [key, value] : extra) environment[key] = value;
    started = Spawn({VELTRANE_IN_GNOME}, EnvironmentWith(environment, {"DISPLAY"}), log);
    program.emplace(VELTRANE_IN_GNOME, 30s);
    ASSERT_TRUE(at->WaitForApplication(program->pid(), 30s)) << "the program never registered";
    ASSERT_TRUE(service->WaitForRequest("/announce", 20s));
  }

  // The screenshot once the window shows the test pattern, and the client area's place in it,
  // in device pixels: roughly from the pattern's first corner (which may lie a device pixel off,
  // see below), then to the pixel from the frame of 你的电话.
  std::pair<Screenshot, Box> ShootWindow(const TextSizeLayout& layout, const std::string& name) {
    constexpr Rgb kFrame{0xb8, 0xb8, 0xb4};
    std::optional<Screenshot> shot;
    Box origin{};
    // Until the window has settled where phoc puts it, at the screen's left edge: while the
    // screen turns, phoc draws it elsewhere for a moment.
    PollUntil(
        [&] {
          shot.emplace(session->Shoot(name));
          const Box all{0, 0, shot->width(), shot->height()};
          const Bounds last = BoundsOf(*shot, kFixtureLast, 60, all);
          if (last.count == 0) return false;
          const Bounds first = BoundsOf(*shot, kFixtureFirst, 60,
                                        Box{last.right - 2 * layout.strip.width - 4,
                                            last.bottom - 2 * layout.strip.height - 4,
                                            2 * layout.strip.width + 8, 2 * layout.strip.height + 8});
          if (first.count == 0 ||
              std::abs((last.right - first.left) - 2 * layout.strip.width) > 2) {
            return false;
          }
          const Box rough{first.left - 2 * layout.strip.x, first.top - 2 * layout.strip.y, 0, 0};
          const Box field = layout.Named("Text2").box;
          const Box around = OnScreen(field, 2, rough);
          const Bounds frame = BoundsOf(*shot, kFrame, 12,
                                        Box{around.x - 3, around.y - 3, around.width + 6,
                                            around.height + 6});
          origin = Box{frame.left - 2 * field.x, frame.top - 2 * field.y, 0, 0};
          return frame.count > 0 && origin.x == 0;
        },
        20s, 200ms);
    return {*shot, origin};
  }

  void ExpectTheWholeWindowAt(const TextSizeLayout& layout, const std::string& name) {
    ASSERT_TRUE(ClientAreaComesTo(*at, program->pid(), layout));
    ExpectControlsWhereTheTablePutsThem(at->Tree(program->pid()), layout);
    session->MoveTo(session->width() - 1, session->height() - 1);
    const auto [shot, origin] = ShootWindow(layout, name);
    EXPECT_EQ(origin.x, 0) << "the window does not start at the screen's left edge";
    ExpectFieldOutlines(shot, layout, 2, origin);
    // At a scale of no whole number of pixels and a screen of scale 2, WebKit snaps the page's
    // edges to device pixels and GTK the strip's to logical ones: the band may lie one device
    // pixel off.
    ExpectStripBand(shot, layout, 2, origin, 1);
    ExpectCaptionInkInsideBoxes(shot, layout, 2, origin);
  }

  // Squeekboard rises for a virtual pointer's tap on a field under phosh 0.24 to 0.46 (Debian 12
  // and 13). Under phosh 0.58 with squeekboard 1.43.1 (Debian testing) it stays hidden for every
  // field, its log saying nothing; whether a finger's tap would raise it is not known yet.
  static bool ATapRaisesTheKeyboardHere() {
    const std::string version = RunCommand("dpkg-query -W -f='${Version}' phosh 2>/dev/null");
    int major = 0, minor = 0;
    return std::sscanf(version.c_str(), "%d.%d", &major, &minor) == 2 && major == 0 &&
           minor <= 46;
  }
  static constexpr const char* kNoKeyboardForATap =
      "squeekboard does not rise for a virtual pointer's tap under this phosh (newer than 0.46)";

  // A tap on the middle of a control of the table, the client area at `origin` (device pixels).
  void TapOn(const TextSizeLayout& layout, const char* name, Box origin) {
    const Box box = layout.Named(name).box;
    session->Tap(origin.x / 2 + box.x + box.width / 2, origin.y / 2 + box.y + box.height / 2);
  }

  ::testing::AssertionResult KeyboardComesTo(bool visible) {
    if (PollUntil([&] { return session->KeyboardVisible() == visible; }, 20s, 50ms)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "squeekboard stayed " << (visible ? "hidden" : "up");
  }

  // The last layout that squeekboard loaded, by its log ("number/us", "pin/us"), after the
  // first `from` characters of the log.
  std::string LastLayout(std::size_t from) {
    const std::string log = session->KeyboardLog();
    constexpr const char* kLoaded = "Loaded layout Resource: ";
    const auto at = log.rfind(kLoaded);
    if (at == std::string::npos || at < from) return "";
    const auto start = at + std::string(kLoaded).size();
    return log.substr(start, log.find('\n', start) - start);
  }

  // A tap on the field, and squeekboard up with the layout, loaded for that tap.
  ::testing::AssertionResult TapRaises(const TextSizeLayout& layout, const char* field,
                                       Box origin, const std::string& wanted) {
    const std::size_t from = session->KeyboardLog().size();
    TapOn(layout, field, origin);
    if (PollUntil([&] { return session->KeyboardVisible() && LastLayout(from) == wanted; }, 20s,
                  50ms)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "a tap on " << field << " left squeekboard " << (session->KeyboardVisible() ? "up" : "hidden")
           << " with the layout '" << LastLayout(from) << "', not '" << wanted << "'";
  }

  // The keys that squeekboard shows, row by row, left to right, in logical pixels: found in a
  // screenshot as the runs of key faces on its dark ground, below the window's light ground (a
  // phone's window is maximized, and ends where the keyboard begins): across the middle of the
  // screen for the rows, and across each row's middle for its keys.
  // Once squeekboard has drawn them: four rows of three keys or more.
  std::vector<std::vector<Box>> KeyboardKeys() {
    // The pointer's arrow, where the last tap left it, would pass for a key.
    session->MoveTo(session->width() - 1, 0);
    std::vector<std::vector<Box>> rows;
    PollUntil(
        [&] {
          rows = KeysIn(session->Shoot("keyboard"));
          return rows.size() >= 4 && std::all_of(rows.begin(), rows.end(), [](const auto& row) {
                   return row.size() >= 3;
                 });
        },
        20s, 200ms);
    return rows;
  }

  static std::vector<std::vector<Box>> KeysIn(const Screenshot& shot) {
    const auto bright = [&](int x, int y) {
      const Rgb pixel = shot.At(x, y);
      return pixel.red + pixel.green + pixel.blue > 90;
    };
    const auto light = [&](int x, int y) {
      const Rgb pixel = shot.At(x, y);
      return std::min({pixel.red, pixel.green, pixel.blue}) > 150;
    };
    // Up from the screen's bottom edge, at its left, to the window above the keyboard.
    int top = shot.height() - 1;
    while (top > 0 && !light(2, top)) --top;
    std::vector<std::vector<Box>> rows;
    const int middle = shot.width() / 2;
    for (int y = top + 1; y < shot.height();) {
      if (!bright(middle, y)) {
        ++y;
        continue;
      }
      int end = y;
      while (end < shot.height() && bright(middle, end)) ++end;
      if (end - y > 20) {  // a key's height, not the home bar's handle
        const int row_middle = (y + end) / 2;
        std::vector<Box> keys;
        for (int x = 0; x < shot.width();) {
          if (!bright(x, row_middle)) {
            ++x;
            continue;
          }
          int key_end = x;
          while (key_end < shot.width() && bright(key_end, row_middle)) ++key_end;
          keys.push_back(Box{x / 2, y / 2, (key_end - x) / 2, (end - y) / 2});
          x = key_end;
        }
        rows.push_back(keys);
      }
      y = end;
    }
    return rows;
  }

  // Where the digits 1 to 9 start in a row of squeekboard's keys: the PIN pad has three keys a
  // row, the number pad five, with the digits first (squeekboard 1.21) or between two signs
  // (1.43). Found by a tap on each candidate in a field that shows what it gets, each undone
  // with the first key of the last row (⌫) once read.
  int DigitColumn(const std::vector<std::vector<Box>>& rows, const char* role, const char* field) {
    if (rows.front().size() == 3) return 0;
    const Box erase = rows[3][0];
    for (std::size_t column = 0; column + 3 <= rows.front().size(); ++column) {
      const std::string before = at->TextOf(program->pid(), role, field);
      const Box key = rows[0][column];
      session->Tap(key.x + key.width / 2, key.y + key.height / 2);
      std::string after;
      if (!PollUntil([&] { return (after = at->TextOf(program->pid(), role, field)) != before; },
                     10s)) {
        continue;  // a key that types nothing: a shift, say
      }
      session->Tap(erase.x + erase.width / 2, erase.y + erase.height / 2);
      EXPECT_TRUE(PollUntil([&] { return at->TextOf(program->pid(), role, field) == before; }, 10s))
          << "squeekboard's ⌫ did not undo the probe";
      if (after.size() == before.size() + 1 && after.back() == '1') return static_cast<int>(column);
    }
    ADD_FAILURE() << "no key of squeekboard's first row types 1";
    return 0;
  }

  // Digits typed on squeekboard's number or PIN layout, whose digits lie 1 2 3, 4 5 6, 7 8 9 in
  // their first three rows and 0 second in the fourth; each key once the field shows the one
  // before it.
  void TypeOnTheKeyboard(const std::string& digits, const char* role, const char* field) {
    const auto rows = KeyboardKeys();
    ASSERT_GE(rows.size(), 4u) << "squeekboard's rows were not found";
    for (const auto& row : rows) ASSERT_GE(row.size(), 3u) << "a row of squeekboard's is short";
    const int first = DigitColumn(rows, role, field);
    for (const char digit : digits) {
      const int n = digit - '0';
      const Box key = n == 0 ? rows[3][1] : rows[(n - 1) / 3][first + (n - 1) % 3];
      const std::size_t before = at->TextOf(program->pid(), role, field).size();
      session->Tap(key.x + key.width / 2, key.y + key.height / 2);
      ASSERT_TRUE(PollUntil(
          [&] { return at->TextOf(program->pid(), role, field).size() > before; }, 10s))
          << "the key " << digit << " (tapped at " << key.x + key.width / 2 << ", "
          << key.y + key.height / 2 << ", of " << rows.size() << " rows, the first of "
          << rows.front().size() << " keys from " << rows.front().front().x << ", "
          << rows.front().front().y << ") never reached " << field;
    }
  }

  std::optional<PhoshSession> session;
  std::optional<AccessibilityClient> at;
  std::unique_ptr<standin::StandInService> service;
  std::optional<LaunchedProgram> program;
  pid_t started = -1;
};

// The arguments of each request or event of that name in a WAYLAND_DEBUG log, as printed.
std::vector<std::string> WaylandMessages(const std::string& log, const std::string& name) {
  std::vector<std::string> found;
  const std::regex message("\\." + name + "\\((.*)\\)$");
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_search(line, match, message)) found.push_back(match[1]);
  }
  return found;
}

TEST_F(PhoshSessionE2E, TheProgramIsInTheMobileAppGridAndStartsFromItsLauncher) {
  StartService(standin::Announcement::kWelcomeLine);
  ASSERT_NO_FATAL_FAILURE(LaunchFromTheGrid());
  EXPECT_TRUE(ClientAreaBox(at->Tree(program->pid())).has_value()) << "no window of the program's";
}

// Upright on a 360 px screen the form takes its whole width (1.17 × the standard size), every
// box, font and the strip's band alike.
TEST_F(PhoshSessionE2E, TheWindowIsAsWideAsTheScreenWithItsBoxesScaledTogether) {
  StartService(standin::Announcement::kStripFixture);
  ASSERT_NO_FATAL_FAILURE(LaunchFromTheGrid());
  ExpectTheWholeWindowAt(TextSizeLayout::AcrossWidth(360), "upright");
}

#ifdef VELTRANE_GTK_READS_GSETTINGS_ON_WAYLAND
// Large Text asks for more than the screen's width: the text size wins, as on a desktop.
TEST_F(PhoshSessionE2E, LargeTextMakesTheWindowLargerStill) {
  session->Set("org.gnome.desktop.interface", "text-scaling-factor", "1.25");
  StartService(standin::Announcement::kStripFixture);
  ASSERT_NO_FATAL_FAILURE(LaunchFromTheGrid());
  ASSERT_TRUE(ClientAreaComesTo(*at, program->pid(), TextSizeLayout(120)));
  ExpectControlsWhereTheTablePutsThem(at->Tree(program->pid()), TextSizeLayout(120));
}
#endif

// Turned on its side, the screen is 720 wide: a desktop's width, where the form keeps its size;
// turned back, it fills the width again.
TEST_F(PhoshSessionE2E, OnItsSideTheFormKeepsItsSizeAndUprightAgainFillsTheWidth) {
  StartService(standin::Announcement::kStripFixture);
  ASSERT_NO_FATAL_FAILURE(LaunchFromTheGrid());
  ASSERT_TRUE(ClientAreaComesTo(*at, program->pid(), TextSizeLayout::AcrossWidth(360)));
  session->Turn("90");
  ASSERT_TRUE(ClientAreaComesTo(*at, program->pid(), TextSizeLayout(96)));
  ExpectControlsWhereTheTablePutsThem(at->Tree(program->pid()), TextSizeLayout(96));
  session->Turn("normal");
  ExpectTheWholeWindowAt(TextSizeLayout::AcrossWidth(360), "upright-again");
}

// At the start 号码 has the focus and no keyboard rises; a tap on a caption raises none either. A
// tap on each field raises squeekboard with the layout that the field asks for: digits for the
// numbers, the PIN pad for 注册密码. Each tap changes the layout, so that each is seen loaded.
TEST_F(PhoshSessionE2E, NoKeyboardUntilAFieldIsTappedThenEachFieldRaisesItsLayout) {
  if (!ATapRaisesTheKeyboardHere()) GTEST_SKIP() << kNoKeyboardForATap;
  StartService(standin::Announcement::kStripFixture);
  ASSERT_NO_FATAL_FAILURE(LaunchFromTheGrid());
  const TextSizeLayout layout = TextSizeLayout::AcrossWidth(360);
  ASSERT_TRUE(ClientAreaComesTo(*at, program->pid(), layout));
  const Box origin = ShootWindow(layout, "at-start").second;
  ASSERT_TRUE(PollUntil(
      [&] {
        for (const auto& node : at->Tree(program->pid())) {
          if (node.focused) return node.name == "号码：";
        }
        return false;
      },
      20s))
      << "号码 has not the focus at the start";
  TapOn(layout, "Label5", origin);
  EXPECT_FALSE(session->KeyboardVisible()) << "the keyboard rose before a field was tapped";

  EXPECT_TRUE(TapRaises(layout, "Text1", origin, "number/us"));
  EXPECT_TRUE(TapRaises(layout, "Text4", origin, "pin/us"));
  EXPECT_TRUE(TapRaises(layout, "Text2", origin, "number/us"));
  EXPECT_TRUE(TapRaises(layout, "Text4", origin, "pin/us"));
  EXPECT_TRUE(TapRaises(layout, "Text3", origin, "number/us"));
  // A button takes the focus, and the keyboard goes down.
  TapOn(layout, "Command1", origin);
  EXPECT_TRUE(KeyboardComesTo(false));
}

// The whole task by taps: 刷新, both numbers and the password typed on squeekboard, 拨打; the call
// reaches the stand-in whole.
TEST_F(PhoshSessionE2E, TheWholeTaskByTaps) {
  if (!ATapRaisesTheKeyboardHere()) GTEST_SKIP() << kNoKeyboardForATap;
  StartService(standin::Announcement::kStripFixture);
  ASSERT_NO_FATAL_FAILURE(LaunchFromTheGrid());
  const TextSizeLayout layout = TextSizeLayout::AcrossWidth(360);
  ASSERT_TRUE(ClientAreaComesTo(*at, program->pid(), layout));
  const Box origin = ShootWindow(layout, "task").second;

  std::string account, password;
  ASSERT_NO_FATAL_FAILURE(Register(layout, origin, &account, &password));

  ASSERT_TRUE(TapRaises(layout, "Text2", origin, "number/us"));
  ASSERT_NO_FATAL_FAILURE(TypeOnTheKeyboard("13900000001", "text", "你的电话："));
  ASSERT_TRUE(TapRaises(layout, "Text3", origin, "number/us"));
  ASSERT_NO_FATAL_FAILURE(TypeOnTheKeyboard("13800000002", "text", "对方电话："));
  ASSERT_TRUE(TapRaises(layout, "Text4", origin, "pin/us"));
  ASSERT_NO_FATAL_FAILURE(TypeOnTheKeyboard(password, "password text", "注册密码："));
  session->Shoot("task-typed");
  TapOn(layout, "Command2", origin);

  standin::RecordedRequest call;
  ASSERT_TRUE(service->WaitForRequest("/phone/?op=call", 20s, &call)) << "the call never came";
  ExpectTheCallWhole(call.target, account, password, "13900000001", "13800000002");
  EXPECT_EQ(service->PhoneRequestCount(), 2) << "more reached the service than the two presses";
}

// The password on the wire, typed on squeekboard: the program's text input tells the compositor
// that the field holds a PIN to be hidden, and of its text only the mask; no preedit comes
// back; and nothing of it goes over the session's bus, where phosh and squeekboard talk.
TEST_F(PhoshSessionE2E, ThePasswordReachesTheTextInputOnlyAsItsPurposeAndItsMask) {
  if (!ATapRaisesTheKeyboardHere()) GTEST_SKIP() << kNoKeyboardForATap;
  StartService(standin::Announcement::kStripFixture);
  BusMonitor bus(session->bus().address());
  const std::string log = RunPath("program-wayland.log");
  ASSERT_NO_FATAL_FAILURE(StartDirectly({{"WAYLAND_DEBUG", "1"}}, log));
  const TextSizeLayout layout = TextSizeLayout::AcrossWidth(360);
  ASSERT_TRUE(ClientAreaComesTo(*at, program->pid(), layout));
  const Box origin = ShootWindow(layout, "wire").second;
  std::string account, password;
  ASSERT_NO_FATAL_FAILURE(Register(layout, origin, &account, &password));

  ASSERT_TRUE(TapRaises(layout, "Text4", origin, "pin/us"));
  ASSERT_NO_FATAL_FAILURE(TypeOnTheKeyboard(password, "password text", "注册密码："));
  TapOn(layout, "Command1", origin);  // the focus leaves, and the field's last state is sent
  ASSERT_TRUE(KeyboardComesTo(false));
  bus.Sync();

  const std::string wire = ReadWholeFile(log);
  // text-input-v3: hidden_text | sensitive_data (0x40 | 0x80), purpose pin (9).
  const auto types = WaylandMessages(wire, "set_content_type");
  EXPECT_NE(std::find(types.begin(), types.end(), "192, 9"), types.end())
      << "the field never said that it holds a hidden PIN";
  const std::string mask = "\"" + std::string(password.size(), '*') + "\"";
  bool mask_sent = false;
  for (const std::string& surrounding : WaylandMessages(wire, "set_surrounding_text")) {
    EXPECT_EQ(surrounding.find(password), std::string::npos) << "the password went out";
    mask_sent = mask_sent || surrounding.rfind(mask, 0) == 0;
  }
  EXPECT_TRUE(mask_sent) << "the field's mask never reached the compositor";
  for (const std::string& preedit : WaylandMessages(wire, "preedit_string")) {
    EXPECT_EQ(preedit.rfind("nil", 0) == 0 || preedit.rfind("\"\"", 0) == 0, true)
        << "a preedit came back: " << preedit;
  }
  for (const BusMessage& message : bus.Messages()) {
    for (const std::string& argument : message.arguments) {
      EXPECT_EQ(argument.find(password), std::string::npos)
          << "the password went over the session's bus: " << message.member;
    }
  }
}

// On its side the keyboard takes most of the screen: the window shrinks to what is left above
// it, and the field tapped, the lowest of them, scrolls into sight there.
TEST_F(PhoshSessionE2E, OnItsSideTheTappedFieldStaysAboveTheKeyboard) {
  if (!ATapRaisesTheKeyboardHere()) GTEST_SKIP() << kNoKeyboardForATap;
  StartService(standin::Announcement::kStripFixture);
  ASSERT_NO_FATAL_FAILURE(LaunchFromTheGrid());
  session->Turn("90");
  const TextSizeLayout layout(96);
  ASSERT_TRUE(ClientAreaComesTo(*at, program->pid(), layout));
  const Box origin = ShootWindow(layout, "on-its-side").second;
  const auto area = ClientAreaBox(at->Tree(program->pid()));
  ASSERT_TRUE(area);
  const int window_top = origin.y / 2 - area->y;  // the window's top on the screen

  ASSERT_TRUE(TapRaises(layout, "Text4", origin, "pin/us"));
  const auto rows = KeyboardKeys();
  ASSERT_FALSE(rows.empty() || rows.front().empty()) << "squeekboard's keys were not found";
  const int keyboard_top = rows.front().front().y;
  std::optional<Box> field;
  const bool in_sight = PollUntil(
      [&] {
        field = BoxOf(at->Tree(program->pid()), layout.Named("Text4"));
        return field && window_top + field->y + field->height <= keyboard_top &&
               field->y >= area->y;
      },
      20s, 100ms);
  session->Shoot("on-its-side-typing");
  EXPECT_TRUE(in_sight) << "注册密码 lies at " << (field ? window_top + field->y : -1) << " to "
                        << (field ? window_top + field->y + field->height : -1)
                        << ", the keyboard from " << keyboard_top;
  // And what is typed reaches it.
  ASSERT_NO_FATAL_FAILURE(TypeOnTheKeyboard("42", "password text", "注册密码："));
}

}  // namespace
}  // namespace veltrane::e2e
