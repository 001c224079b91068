// The built program in a GNOME Shell session of the test's own, as a Debian user has one: started
// from its desktop entry as the shell starts applications, natively on Wayland and on Xwayland;
// the desktop's Large Text and Dark Style changed while it runs, and seen in the shell's own
// screenshot; keys typed through mutter's remote desktop API while Orca listens; the community
// link opening the session's default browser; the desktop's proxy settings followed; and IBus
// pinyin on, as the shell runs it.

#include "call_arrival.hpp"
#include "gnome_session_fixture.hpp"

namespace veltrane::e2e {
namespace {

struct TitleBarCase {
  const char* name;
  Start start;
  const char* layout;  // org.gnome.desktop.wm.preferences button-layout
  double factor;
};

void PrintTo(const TitleBarCase& c, std::ostream* out) { *out << c.name; }

class GnomeTitleBarE2E : public GnomeSessionE2E,
                         public ::testing::WithParamInterface<TitleBarCase> {};

// The window is its form's width under either button layout, in the shell's own measure of it:
// on Wayland, under the title bar that the program draws, its title shortened; on Xwayland,
// under mutter's, with none of the program's own.
TEST_P(GnomeTitleBarE2E, TheWindowIsItsFormsWidthUnderEitherButtonLayout) {
  StartSession(X11Programs::kXwayland, GetParam().factor);
  session->Set("org.gnome.desktop.wm.preferences", "button-layout",
               std::string("'") + GetParam().layout + "'");
  if (GetParam().start == Start::kGioOnXwayland) session->StartXSettings();
  Launch(GetParam().start);
  const TextSizeLayout layout(DpiOf(GetParam().factor));
  ASSERT_TRUE(ClientAreaComesTo(layout));
  const std::string window =
      "global.get_window_actors().map(a => a.meta_window).find(w => w.get_pid() === " +
      std::to_string(program->pid()) + ")";
  // What the shell takes for the window: its frame, and whether the shell decorates it.
  std::string frame;
  PollUntil(
      [&] {
        frame =
            session->Eval("(w => w.get_frame_rect().width + ' ' + w.decorated)(" + window + ")");
        return frame.rfind("\"" + std::to_string(layout.client.width) + " ", 0) == 0;
      },
      10s, 100ms);
  // The program's own title bar is part of its window: the window through AT-SPI is taller than
  // the form by it. Under mutter's, it is the form.
  std::optional<Box> own_window;
  for (const AccessibleNode& node : at->Tree(program->pid())) {
    if (node.role == "frame" && node.name == "Veltrane免费网络电话 - 无限回拨")
      own_window = node.extents;
  }
  ASSERT_TRUE(own_window) << "no window through AT-SPI";
  const bool own_title_bar = own_window->height > layout.client.height;
  if (GetParam().start == Start::kShellNativeWayland) {
    EXPECT_EQ(frame, "\"" + std::to_string(layout.client.width) + " false\"")
        << "the title bar widened the window";
    EXPECT_TRUE(own_title_bar) << "the program draws no title bar of its own";
  } else {
    // The frame holds mutter's borders; the program's client area is the form's (above).
    EXPECT_NE(frame.find(" true"), std::string::npos) << "mutter does not decorate it: " << frame;
    EXPECT_FALSE(own_title_bar) << "a second title bar, the program's own";
  }
  std::printf("the shell's frame and decoration: %s\n", frame.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    GnomeShell, GnomeTitleBarE2E,
    ::testing::Values(
        TitleBarCase{"WaylandCloseOnly", Start::kShellNativeWayland, "appmenu:close", 1.0},
        TitleBarCase{"WaylandUbuntusButtons", Start::kShellNativeWayland,
                     "appmenu:minimize,maximize,close", 1.0},
        TitleBarCase{"WaylandCloseOnlyAt125", Start::kShellNativeWayland, "appmenu:close", 1.25},
        TitleBarCase{"WaylandUbuntusButtonsAt125", Start::kShellNativeWayland,
                     "appmenu:minimize,maximize,close", 1.25},
        TitleBarCase{"XwaylandUbuntusButtons", Start::kGioOnXwayland,
                     "appmenu:minimize,maximize,close", 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

struct LargeTextCase {
  const char* name;
  X11Programs session_x11;
  Start start;
  double factor;                   // at the start
  double changed_to;               // while it runs
  const char* locale = "C.UTF-8";  // the login's
};

void PrintTo(const LargeTextCase& c, std::ostream* out) { *out << c.name; }

class GnomeLargeTextE2E : public GnomeSessionE2E,
                          public ::testing::WithParamInterface<LargeTextCase> {};

// Every box where the layout puts it at the text size, before and after the user changes Large
// Text, in the shell's own picture; the window tied by the shell to its desktop entry.
TEST_P(GnomeLargeTextE2E, StartsFromItsEntryAndFollowsLargeTextLive) {
  StartSession(GetParam().session_x11, GetParam().factor, standin::Announcement::kStripFixture,
               GetParam().locale);
  if (GetParam().start == Start::kGioOnXwayland) {
    session->StartXSettings();
    ASSERT_TRUE(PollUntil(
        [&] { return PublishedXftDpi(session->display()) == DpiOf(GetParam().factor) * 1024; },
        10s));
  }
  Launch(GetParam().start);
  // The windows that the program shows, by the app the shell ties each to.
  const std::string apps = session->Eval(
      "global.get_window_actors().map(a => a.meta_window).filter(w => w.get_pid() === " +
      std::to_string(program->pid()) +
      ").map(w => imports.gi.Shell.WindowTracker.get_default().get_window_app(w).get_id() + "
      "' ' + w.get_title()).join('|')");
  EXPECT_EQ(apps, std::string("\"") + kEntryName + " Veltrane免费网络电话 - 无限回拨\"")
      << "the shell does not tie the one window to its entry";
  ExpectTheWholeWindowAt(GetParam().factor, std::string(GetParam().name) + "-before");

  session->Set("org.gnome.desktop.interface", "text-scaling-factor",
               std::to_string(GetParam().changed_to));
  ExpectTheWholeWindowAt(GetParam().changed_to, std::string(GetParam().name) + "-after");
}

INSTANTIATE_TEST_SUITE_P(
    GnomeShell, GnomeLargeTextE2E,
    ::testing::Values(
        LargeTextCase{"WaylandBesideXwayland125To150", X11Programs::kXwayland,
                      Start::kShellNativeWayland, 1.25, 1.5},
        LargeTextCase{"WaylandBesideXwayland125To150_zhCN", X11Programs::kXwayland,
                      Start::kShellNativeWayland, 1.25, 1.5, "zh_CN.UTF-8"},
        LargeTextCase{"WaylandOnly150To100", X11Programs::kNone, Start::kShellNativeWayland, 1.5,
                      1.0},
        LargeTextCase{"Xwayland125To150", X11Programs::kXwayland, Start::kGioOnXwayland, 1.25, 1.5},
        LargeTextCase{"Xwayland125To150_zhCN", X11Programs::kXwayland, Start::kGioOnXwayland, 1.25,
                      1.5, "zh_CN.UTF-8"},
        LargeTextCase{"Xwayland150To100", X11Programs::kXwayland, Start::kGioOnXwayland, 1.5, 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Every caption reads against what lies behind it, the window dark or light: the captions in
// the desktop's colours (the fields' and the buttons') to WCAG's 4.5:1 for text. The two lines
// under the strip keep their own pink and red, which have 2.7:1 and 3.7:1 on the light window:
// they must not lose more.
void ExpectEveryCaptionReadable(const Screenshot& shot, const TextSizeLayout& layout, Box origin,
                                const char* when) {
  for (const char* name : {"Label1", "Label2", "Label3", "Label4", "Command1", "Command2",
                           "Command3", "Label5", "Label6"}) {
    const bool own_colour = std::string(name) == "Label5" || std::string(name) == "Label6";
    Rgb background{};
    const double contrast =
        InkContrast(shot, OnScreen(layout.Named(name).box, 1, origin), &background);
    EXPECT_GE(contrast, own_colour ? 2.5 : 4.5)
        << name << " " << when << ": its ink has " << contrast << ":1 against its background ("
        << background.red << ", " << background.green << ", " << background.blue << ")";
  }
}

class GnomeDarkStyleE2E : public GnomeSessionE2E, public ::testing::WithParamInterface<Start> {};

// Dark Style (color-scheme prefer-dark) before the start, then back to the default while the
// program runs. GTK follows it from 4.20 on; before, the window stays as it is, and either way
// every caption must stay readable.
TEST_P(GnomeDarkStyleE2E, EveryCaptionStaysReadableInDarkStyleAndBack) {
  StartSession(X11Programs::kXwayland, 1.0);
  session->Set("org.gnome.desktop.interface", "color-scheme", "'prefer-dark'");
  if (GetParam() == Start::kGioOnXwayland) session->StartXSettings();
  Launch(GetParam());
  const TextSizeLayout normal(96);
  ASSERT_TRUE(ClientAreaComesTo(normal));
  {
    const auto [shot, origin] = ShootWindow(normal, "dark");
    const Rgb behind = shot.At(origin.x + 4, origin.y + 4);
    if (Luminance(behind) < 0.18) {
      // GTK follows Dark Style: every text at 4.5:1, the own colours too. The fields are empty.
      EXPECT_TRUE(EveryTextReads(shot, normal, 1, origin, 4.5, Typed::kNothing));
    } else {
      ExpectEveryCaptionReadable(shot, normal, origin, "in Dark Style");
    }
    ExpectStripBand(shot, normal, 1, origin);
    std::printf("in Dark Style the window's background is (%d, %d, %d)\n", behind.red, behind.green,
                behind.blue);
  }
  // The text size changes after the style, through the same settings: once the window has the
  // new size, it has had the style too.
  session->Set("org.gnome.desktop.interface", "color-scheme", "'default'");
  session->Set("org.gnome.desktop.interface", "text-scaling-factor", "1.25");
  const TextSizeLayout large(DpiOf(1.25));
  ASSERT_TRUE(ClientAreaComesTo(large));
  const auto [shot, origin] = ShootWindow(large, "light-again");
  ExpectEveryCaptionReadable(shot, large, origin, "back in the default style");
  ExpectStripBand(shot, large, 1, origin);
}

INSTANTIATE_TEST_SUITE_P(GnomeShell, GnomeDarkStyleE2E,
                         ::testing::Values(Start::kShellNativeWayland, Start::kGioOnXwayland),
                         [](const auto& info) {
                           return info.param == Start::kShellNativeWayland ? "Wayland" : "Xwayland";
                         });

struct HighContrastCase {
  const char* name;
  Start start;
  bool dark_style;  // color-scheme prefer-dark as well
};
void PrintTo(const HighContrastCase& c, std::ostream* out) { *out << c.name; }

class GnomeHighContrastE2E : public GnomeSessionE2E,
                             public ::testing::WithParamInterface<HighContrastCase> {
 protected:
  // What GNOME Settings' High Contrast switch sets.
  void SetHighContrast(bool on) {
    session->Set("org.gnome.desktop.a11y.interface", "high-contrast", on ? "true" : "false");
  }

  // Digits in every field as the user types them, the focus then on 拨打, so that no caret
  // blinks in a field.
  void TypeDigitsInEveryField() {
    ReadyForKeys();
    ASSERT_TRUE(FocusComesTo("号码："));
    session->Type("13591234567");
    ASSERT_TRUE(TabTo("刷新"));
    ASSERT_TRUE(TabTo("你的电话："));
    session->Type("13900000001");
    ASSERT_TRUE(TabTo("对方电话："));
    session->Type("13800000002");
    ASSERT_TRUE(TabTo("注册密码："));
    session->Type("123456");
    session->PressKey(kTab);
    ASSERT_TRUE(PollUntil([&] { return FocusedName() == "拨打"; }, 20s, 50ms))
        << "the keys never took the focus to 拨打; it is on " << FocusedName();
  }

  // Waits until the shell's picture of the window passes the check; the last result if never.
  template <typename Check>
  ::testing::AssertionResult ComesTo(const std::string& name, Check check) {
    const TextSizeLayout layout(96);
    ::testing::AssertionResult last = ::testing::AssertionFailure() << "no screenshot";
    PollUntil(
        [&] {
          const auto [shot, origin] = ShootWindow(layout, name);
          last = check(shot, layout, origin);
          return static_cast<bool>(last);
        },
        20s, 250ms);
    return last;
  }
};

// High Contrast on before the start, then off and on again while the program runs: every text
// at 7:1 in the shell's own picture while it is on, and the design's colours while it is off.
TEST_P(GnomeHighContrastE2E, EveryTextReadsAtSevenToOneAndTheDesignComesBackWithout) {
  StartSession(X11Programs::kXwayland, 1.0);
  if (GetParam().dark_style) {
    session->Set("org.gnome.desktop.interface", "color-scheme", "'prefer-dark'");
  }
  SetHighContrast(true);
  if (GetParam().start == Start::kGioOnXwayland) session->StartXSettings();
  Launch(GetParam().start);
  TypeDigitsInEveryField();
  if (HasFatalFailure()) return;
  const auto reads_at_7 = [](const Screenshot& shot, const TextSizeLayout& layout, Box origin) {
    return EveryTextReads(shot, layout, 1, origin, 7.0);
  };
  const auto design = [](const Screenshot& shot, const TextSizeLayout& layout, Box origin) {
    const std::string missing = NotInDesignColours(shot, layout, 1, origin);
    if (missing.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not in their design colours: " << missing;
  };
  const auto on = ComesTo("high-contrast", reads_at_7);
  EXPECT_TRUE(on);
  std::printf("High Contrast: %s\n", on.message());
  SetHighContrast(false);
  // In Dark Style the window stays dark where GTK follows it (4.20 and later), and every text
  // keeps 4.5:1 there; elsewhere the design's colours come back.
  EXPECT_TRUE(ComesTo("high-contrast-off",
                      [&](const Screenshot& shot, const TextSizeLayout& layout, Box origin) {
                        if (Luminance(shot.At(origin.x + 4, origin.y + 4)) < 0.18) {
                          return EveryTextReads(shot, layout, 1, origin, 4.5);
                        }
                        return design(shot, layout, origin);
                      }));
  SetHighContrast(true);
  EXPECT_TRUE(ComesTo("high-contrast-again", reads_at_7));
}

INSTANTIATE_TEST_SUITE_P(
    GnomeShell, GnomeHighContrastE2E,
    ::testing::Values(HighContrastCase{"Wayland", Start::kShellNativeWayland, false},
                      HighContrastCase{"WaylandInDarkStyle", Start::kShellNativeWayland, true},
                      HighContrastCase{"Xwayland", Start::kGioOnXwayland, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A shell started again, as one stuck at its start is, leaves a key file of Xwayland's behind:
// the session's X11 programs, and the settings daemon, must get the new Xwayland's key.
TEST_F(GnomeSessionE2E, AShellStartedAgainGivesTheSessionItsNewXwayland) {
  StartSession(X11Programs::kXwayland, 1.0, standin::Announcement::kStripFixture, "C.UTF-8",
               FirstShell::kStartedAgain);
  session->StartXSettings();
  Launch(Start::kGioOnXwayland);
  ExpectTheWholeWindowAt(1.0, "after-the-shell-started-again");
}

// The keys a blind user presses, typed through the shell into the program drawn on Wayland,
// with Orca running in the session (on Xwayland, as Orca 43 needs): each reply is spoken with
// the focus left on its button, and the password never.
TEST_F(GnomeSessionE2E, OrcaSpeaksEachReplyOfKeysTypedOnWaylandAndNeverThePassword) {
  StartSession(X11Programs::kXwayland, 1.0, standin::Announcement::kWelcomeLine);
  reader =
      std::make_unique<ScreenReader>(session->display(), session->bus(), VELTRANE_ORCA_LAUNCHER);
  Launch(Start::kShellNativeWayland);
  const auto key_and_hear = [&](unsigned keysym, const std::string& text) {
    const std::size_t from = reader->Spoken().size();
    session->PressKey(keysym);
    const int at = reader->WaitToSpeak(text, 20s, from);
    return at < 0 ? std::string() : reader->Spoken()[at];
  };
  const auto spoken_since = [&](std::size_t from) {
    std::string all;
    const auto spoken = reader->Spoken();
    for (std::size_t i = from; i < spoken.size(); ++i) all += "'" + spoken[i] + "' ";
    return all;
  };
  const auto focused = [&] { return FocusedName(); };

  TabToTheFirstButton();
  ASSERT_NE(reader->WaitToSpeak("刷新", 20s), -1)
      << spoken_since(0) << "; the focus is on " << focused();
  const std::string registered = key_and_hear(kSpace, "注册成功");
  std::smatch password;
  ASSERT_TRUE(std::regex_search(registered, password, std::regex("密码：([0-9]+)")))
      << spoken_since(0);
  EXPECT_EQ(focused(), "刷新") << "the reply took the focus";

  ASSERT_TRUE(TabTo("你的电话："));
  session->Type("13900000001");
  ASSERT_TRUE(TabTo("对方电话："));
  session->Type("13800000002");
  ASSERT_NE(key_and_hear(kTab, "注册密码"), "") << spoken_since(0);
  ASSERT_TRUE(FocusComesTo("注册密码："));
  const std::size_t typing = reader->Spoken().size();
  session->Type(password[1]);
  ASSERT_NE(key_and_hear(kTab, "拨打"), "") << spoken_since(typing);
  EXPECT_NE(key_and_hear(kSpace, "正在回拨 13900000001 和 13800000002"), "")
      << "the call's answer was not spoken: " << spoken_since(typing);
  EXPECT_EQ(focused(), "拨打") << "the reply took the focus";
  ExpectThePasswordNeverSpoken(reader->Spoken(), typing, password[1]);
  std::printf("from the password on: %s\n", spoken_since(typing).c_str());
}

// Chinese pinyin on, as a Chinese user's GNOME has it: the shell starts IBus and hands it the
// keys of every Wayland field that asks for an input method. Digits typed in full width reach
// the service as digits; the password's keys never reach IBus, before a press of 拨打 or after.
TEST_F(GnomeSessionE2E, WithIBusPinyinOnWaylandThePasswordNeverReachesIt) {
  const auto started = std::chrono::system_clock::now();
  StartSession(X11Programs::kXwayland, 1.0, standin::Announcement::kWelcomeLine, "zh_CN.UTF-8");
  session->Set("com.github.libpinyin.ibus-libpinyin.libpinyin", "init-full", "true");
  session->Set("org.gnome.desktop.input-sources", "sources",
               "[('xkb', 'us'), ('ibus', 'libpinyin')]");
  ASSERT_TRUE(ibus) << "no IBus in the session";
  // The user's pick in the top bar's input source menu.
  const std::string sources = "Main.panel.statusArea.keyboard._inputSourceManager";
  // The shell lists pinyin once its IBus has listed its engines, which a loaded machine has
  // taken more than 20 s to do in a fresh home (Debian 13, once).
  ASSERT_TRUE(
      PollUntil([&] { return session->Eval(sources + ".inputSources[1] !== undefined") == "true"; },
                60s, 200ms))
      << "the shell never listed pinyin; its IBus is ready: "
      << session->Eval(sources + "._ibusManager?._ready") << ", sources: "
      << session->Eval("Object.values(" + sources + ".inputSources).map(s => s.id).join(',')");
  session->Eval(sources + ".inputSources[1].activate(true)");
  ASSERT_TRUE(PollUntil(
      [&] { return session->Eval(sources + ".currentSource.id") == "\"libpinyin\""; }, 20s, 200ms));

  Launch(Start::kShellNativeWayland);
  ReadyForKeys();
  const auto field_holds = [&](const char* role, const char* name,
                               const std::string& text) -> ::testing::AssertionResult {
    if (PollUntil([&] { return at->TextOf(program->pid(), role, name) == text; }, 15s)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << name << " holds '" << at->TextOf(program->pid(), role, name) << "'; the focus is on "
           << FocusedName();
  };
  // What the shell told IBus that the focused field holds: GTK's purpose, in IBus's numbers.
  // (Wayland's text input has no hint for no spell-checking or no emoji.)
  const auto purpose = [&] {
    const auto messages = ibus->Messages();
    const BusMessage* set =
        LastCall(messages, FocusedPath(messages, kIBusContext), IsIBusContentType);
    return set == nullptr || set->ValuesOf("uint32").empty() ? std::string("none")
                                                             : set->ValuesOf("uint32")[0];
  };
  constexpr const char* kDigits = "2";
  constexpr const char* kPhone = "4";

  ASSERT_TRUE(FocusComesTo("号码："))
      << "; the shell's focused window: "
      << session->Eval("global.display.focus_window?.get_title() ?? null")
      << ", its input method's focus: " << session->Eval("Main.inputMethod.currentFocus !== null")
      << ", its IBus context: " << session->Eval("Main.inputMethod._context !== null");
  EXPECT_EQ(purpose(), kDigits);
  session->Type("1359");
  ASSERT_TRUE(field_holds("text", "号码：", "１３５９")) << "pinyin in full width did not type";
  ASSERT_TRUE(TabTo("刷新"));
  ASSERT_TRUE(TabTo("你的电话："));
  EXPECT_EQ(purpose(), kPhone);
  session->Type("13800");
  ASSERT_TRUE(TabTo("对方电话："));
  EXPECT_EQ(purpose(), kPhone);
  session->Type("10086");
  ASSERT_TRUE(field_holds("text", "对方电话：", "１００８６"));
  ASSERT_TRUE(TabTo("注册密码：")) << "the password field took an input method";
  // No password reads as hexadecimal, which the session's bus files are full of.
  session->Type("xw24");
  ASSERT_TRUE(field_holds("password text", "注册密码：", "****"));
  ASSERT_TRUE(TabTo("拨打"));
  session->PressKey(kSpace);
  ASSERT_TRUE(service->WaitForRequest("/phone/", 20s));
  // Back into the field after the press, where an engine that forgot its purpose composed.
  ASSERT_TRUE(TabTo("注册密码：", /*back=*/true));
  for (int i = 0; i < 4; ++i) session->PressKey(0xff08);  // BackSpace
  session->Type("k7q4");
  ASSERT_TRUE(field_holds("password text", "注册密码：", "****"));
  ASSERT_TRUE(TabTo("拨打"));
  session->PressKey(kSpace);
  ASSERT_TRUE(service->WaitForRequest("/phone/", 20s, nullptr, 1));

  std::vector<std::string> calls;
  for (const auto& request : service->Requests()) {
    if (request.target.rfind("/phone/", 0) == 0) calls.push_back(request.target);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "/phone/?op=call&userid=1359&password=xw24&master=13800&target=10086",
                       "/phone/?op=call&userid=1359&password=k7q4&master=13800&target=10086"}));
  ibus->Sync();
  const auto keys = KeysIn(ibus->Messages(), kIBusContext, {"ProcessKeyEvent"});
  ASSERT_GT(std::count(keys.begin(), keys.end(), '1'), 0) << "the shell never handed IBus a key";
  for (const char key : std::string("xwkq247XWKQ")) {
    EXPECT_EQ(std::count(keys.begin(), keys.end(), static_cast<unsigned>(key)), 0)
        << "the shell handed IBus the password's key " << key;
  }
  EXPECT_EQ(FilesContaining({session->home()}, {"xw24", "k7q4"}, started),
            std::vector<std::string>{})
      << "the password is in the session's files";
}

// The shell's close of the Wayland window (xdg_toplevel.close), as its title bar's close
// button or Alt+F4 asks: the program ends, and says nothing in the session's log.
TEST_F(GnomeSessionE2E, TheCloseOfItsWaylandWindowEndsItWithoutAMessage) {
  StartSession(X11Programs::kNone, 1.0);
  Launch(Start::kShellNativeWayland);
  const pid_t pid = program->pid();
  session->Eval("global.get_window_actors().map(a => a.meta_window).find(w => w.get_pid() === " +
                std::to_string(pid) + ").delete(global.get_current_time())");
  EXPECT_TRUE(PollUntil([&] { return ProcessGone(pid); }, 10s, 50ms))
      << "the program outlived the close of its window";
  EXPECT_EQ(ProgramMessagesIn(session->Log()), "") << "GLib's messages at the end";
}

// The link, clicked, opens the session's default browser for http: a desktop entry of the
// test's own, chosen as GNOME Settings' Default Applications chooses one, which records what
// it was given.
TEST_F(GnomeSessionE2E, TheCommunityLinkOpensTheSessionsDefaultBrowser) {
  StartSession(X11Programs::kNone, 1.0);
  const std::string log = RunPath("default-browser.log");
  std::ofstream(session->ApplicationsFolder() + "/veltrane-test-browser.desktop")
      << "[Desktop Entry]\nType=Application\nName=Test Browser\n"
      << "Exec=/usr/bin/env VELTRANE_TEST_BROWSER_LOG=" << log << " " << VELTRANE_RECORD_BROWSER
      << " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;text/html;\n";
  std::ofstream(session->home() + "/.config/mimeapps.list")
      << "[Default Applications]\nx-scheme-handler/http=veltrane-test-browser.desktop\n"
      << "x-scheme-handler/https=veltrane-test-browser.desktop\n";
  Launch(Start::kShellNativeWayland);
  // Found from the pattern, whatever the window's size: where GTK gets no desktop settings its
  // title bar has more buttons and the window is wider.
  const TextSizeLayout layout(96);
  const auto [shot, origin] = ShootWindow(layout, "before-the-link");
  ASSERT_GT(BoundsOf(shot, kFixtureFirst, 60, Box{0, 0, shot.width(), shot.height()}).count, 0)
      << "the test pattern never showed";
  const Box link = OnScreen(layout.Named("Label6").box, 1, origin);
  // As with keys, the shell may drop the first click into a new window; the user clicks again.
  for (int click = 0; click < 3 && ReadWholeFile(log).empty(); ++click) {
    session->Click(link.x + link.width / 2, link.y + link.height / 2);
    PollUntil([&] { return !ReadWholeFile(log).empty(); }, 10s, 100ms);
  }
  ASSERT_FALSE(ReadWholeFile(log).empty())
      << "no browser was started; the end of the session's log, where what the shell starts "
         "writes: "
      << LogEnd();
  // Each start (a click taken late may make two) was given the site's address alone.
  std::istringstream starts(ReadWholeFile(log));
  for (std::string start; std::getline(starts, start);) {
    EXPECT_EQ(start.substr(0, start.find("\tGSK_RENDERER")),
              "1\thttp://127.0.0.1:" + std::to_string(VELTRANE_TEST_PORT) + "/")
        << "the browser was given: " << start;
  }
}

// With GNOME's proxy settings (manual, no host left out), every request of the program goes
// through the proxy, and the call arrives whole. The service's host resolves nowhere, so only
// the proxy can bring a request to it.
TEST_F(GnomeSessionE2E, TheDesktopsProxySettingsCarryTheCallWhole) {
  StartSession(X11Programs::kNone, 1.0, standin::Announcement::kWelcomeLine);
  standin::RecordingProxy proxy(VELTRANE_TEST_PORT);
  proxy.Start();
  session->Set("org.gnome.system.proxy.http", "host", "'127.0.0.1'");
  session->Set("org.gnome.system.proxy.http", "port", std::to_string(proxy.port()));
  session->Set("org.gnome.system.proxy", "ignore-hosts", "@as []");
  session->Set("org.gnome.system.proxy", "mode", "'manual'");
  Launch(Start::kShellNativeWayland, VELTRANE_UNRESOLVED);

  TabToTheFirstButton();
  session->PressKey(kSpace);
  ASSERT_TRUE(service->WaitForRequest("/phone/?op=reg", 20s)) << "the registration never came";
  std::string account;
  ASSERT_TRUE(PollUntil(
      [&] { return !(account = at->TextOf(program->pid(), "text", "号码：")).empty(); }, 10s));
  const std::string password = service->PasswordOf(account);
  ASSERT_FALSE(password.empty()) << "no account " << account;
  ASSERT_TRUE(TabTo("你的电话："));
  session->Type("13900000001");
  ASSERT_TRUE(TabTo("对方电话："));
  session->Type("13800000002");
  ASSERT_TRUE(TabTo("注册密码："));
  session->Type(password);
  ASSERT_TRUE(TabTo("拨打"));
  session->PressKey(kSpace);
  standin::RecordedRequest call;
  ASSERT_TRUE(service->WaitForRequest("/phone/?op=call", 20s, &call)) << "the call never came";

  const std::string host = "http://veltrane-service.invalid:" + std::to_string(VELTRANE_TEST_PORT);
  const auto through_proxy = proxy.Addresses();
  EXPECT_NE(std::find(through_proxy.begin(), through_proxy.end(), host + call.target),
            through_proxy.end())
      << "the call did not come through the proxy as it was sent";
  ExpectTheCallWhole(call.target, account, password, "13900000001", "13800000002");
  // The start page came the same way.
  EXPECT_NE(std::find(through_proxy.begin(), through_proxy.end(),
                      "http://127.0.0.1:" + std::to_string(VELTRANE_TEST_PORT) + "/announce"),
            through_proxy.end());
}

}  // namespace
}  // namespace veltrane::e2e
