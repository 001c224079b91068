// The built program driven as a person would: its own Xvfb, real X clicks and keys, the stand-in
// service on loopback, and screenshots of the window. Covers start-up, the strip, focus order,
// Enter and Escape, the typing limits, both requests, the link, quitting and the failure report.

#include <gtest/gtest.h>

#include <filesystem>

#include <algorithm>
#include <fstream>

#include "program_fixture.hpp"

namespace veltrane::e2e {
namespace {

TEST_F(ProgramE2E, TypedFieldsReachTheServiceExactlyAndStopAtTheirLimits) {
  service->AddAccount("13591234567", "123456");
  TypeInto(kText1, "135912345678");    // twelve characters: the twelfth has no effect
  TypeInto(kText2, "13800138000999");  // fourteen
  TypeInto(kText3, "02088886666777");
  TypeInto(kText4, "1234567");  // seven
  program->Click(kCommand2.x, kCommand2.y);

  standin::RecordedRequest call;
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s, &call));
  EXPECT_EQ(call.method, "GET");
  EXPECT_EQ(call.target,
            "/phone/?op=call&userid=13591234567&password=123456&master=1380013800099"
            "&target=0208888666677");
  EXPECT_TRUE(StripShows(kRinging)) << "the service's reply is not in the strip";
}

TEST_F(ProgramE2E, RefreshRegistersTheNumberNowInText1) {
  TypeInto(kText1, "999");
  program->Click(kCommand1.x, kCommand1.y);
  standin::RecordedRequest registration;
  ASSERT_TRUE(service->WaitForRequest("/phone/?op=reg&new_userid=", 10s, &registration));
  const std::string number = registration.target.substr(registration.target.find('=', 12) + 1);
  EXPECT_EQ(number.substr(0, 4), "1359");
  EXPECT_GE(number.size(), 6u);
  EXPECT_LE(number.size(), 11u);
  EXPECT_TRUE(StripShows(kRegistered));

  // What the next call sends as the account is what Text1 now holds.
  TypeInto(kText4, service->PasswordOf(number));
  TypeInto(kText2, "13800138000");
  TypeInto(kText3, "02088886666");
  program->Click(kCommand2.x, kCommand2.y);
  standin::RecordedRequest call;
  ASSERT_TRUE(service->WaitForRequest("/phone/?op=call", 10s, &call));
  EXPECT_EQ(call.target, "/phone/?op=call&userid=" + number + "&password=" +
                             service->PasswordOf(number) +
                             "&master=13800138000&target=02088886666");
  EXPECT_TRUE(StripShows(kRinging));
}

TEST_F(ProgramE2E, TabWalksTheFocusOrder) {
  // Text1, Command1, Text2, Text3, Text4, Command2, WebBrowser1, Command3.
  program->Type("1");
  program->Key("Tab Tab");
  program->Type("2");
  program->Key("Tab");
  program->Type("3");
  program->Key("Tab");
  program->Type("4");
  program->Key("Tab space");  // presses 拨打
  standin::RecordedRequest call;
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s, &call));
  EXPECT_EQ(call.target, "/phone/?op=call&userid=1&password=4&master=2&target=3");

  program->Key("Tab Tab space");  // past the strip to 退出
  EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
}

TEST_F(ProgramE2E, EnterAndEscapeInAFieldPressNoButton) {
  for (const Point field : {kText1, kText2, kText3, kText4}) {
    TypeInto(field, "5");
    program->Key("Return Escape KP_Enter");
  }
  // The window takes input in order: once 刷新's request arrives, the keys before it were
  // handled, and a call they had made would have gone out before it.
  program->Click(kCommand1.x, kCommand1.y);
  ASSERT_TRUE(service->WaitForRequest("/phone/?op=reg", 10s));
  EXPECT_EQ(PhoneRequests().size(), 1u) << PhoneRequests().front();
  EXPECT_TRUE(program->Running());
}

TEST_F(ProgramE2E, QuitEndsTheProcessAndItsHelpers) {
  const std::vector<pid_t> helpers = program->Descendants();
  EXPECT_FALSE(helpers.empty()) << "expected WebKit's helper processes";
  program->Click(kCommand3.x, kCommand3.y);
  EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
  WaitUntilGone(helpers, 10s);
  for (const pid_t helper : helpers) {
    EXPECT_TRUE(ProcessGone(helper)) << "helper " << helper << " outlived the program";
  }
}

TEST_F(ProgramE2E, ClosingTheWindowEndsTheProgram) {
  const std::vector<pid_t> helpers = program->Descendants();
  program->CloseFromTitleBar();
  EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
  WaitUntilGone(helpers, 10s);
  for (const pid_t helper : helpers) EXPECT_TRUE(ProcessGone(helper)) << helper;
}

std::vector<std::string> BrowserStarts() {
  std::vector<std::string> lines;
  std::ifstream log(ProgramE2E::BrowserLog());
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  return lines;
}

TEST_F(ProgramE2E, EachClickOnTheLinkStartsTheBrowserOnceWithTheAddressAlone) {
  // The invitation text is no link: clicked first, it would start the browser before the link.
  program->Click(kLabel5.x, kLabel5.y);
  program->Click(kLabel6.x, kLabel6.y);
  program->Click(kLabel6.x, kLabel6.y + 3);
  PollUntil([] { return BrowserStarts().size() >= 2; }, 10s);
  // The program's own drawing and typing choices stay with the program.
  std::string expected = "1\thttp://127.0.0.1:" + std::to_string(VELTRANE_TEST_PORT) + "/";
  for (const char* name : {"GSK_RENDERER", "GDK_DEBUG", "GDK_DISABLE",
                           "WEBKIT_DISABLE_DMABUF_RENDERER", "IBUS_ENABLE_SYNC_MODE"}) {
    const char* users = std::getenv(name);
    expected += std::string("\t") + name + "=" + (users ? users : "(unset)");
  }
  EXPECT_EQ(BrowserStarts(), (std::vector<std::string>{expected, expected}));
  EXPECT_TRUE(program->Running());
  EXPECT_TRUE(program->Descendants().size() >= 1);
  for (const pid_t pid : program->Descendants()) {
    EXPECT_FALSE(ProcessGone(pid)) << "a zombie child was left behind";
  }
}

class MissingBrowserE2E : public ProgramE2E {
 protected:
  void SetUp() override { StartWith(Announcement::kWelcomeLine, VELTRANE_MISSING_BROWSER); }
};

TEST_F(MissingBrowserE2E, AProgramThatCannotStartReachesTheFailureReport) {
  TypeInto(kText4, "654321");
  program->Click(kLabel6.x, kLabel6.y);
  PollUntil([this] { return program->Output().find("veltrane-phone:") != std::string::npos; }, 10s);
  const std::string output = program->Output();
  EXPECT_NE(output.find("veltrane-phone:"), std::string::npos) << output;
  EXPECT_NE(output.find("/nonexistent/browser"), std::string::npos) << output;
  EXPECT_EQ(output.find("654321"), std::string::npos) << "the report showed a secret";
  EXPECT_TRUE(program->Running()) << "the dialog waits for the user";
  RunCommand("DISPLAY=" + display.name() + " xdotool key Return");
  EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(1));
}

// The program copied away from the guard module of its web processes, as a broken install
// would leave it: it shows no page unguarded, and says so at its start.
class MissingGuardModuleE2E : public ProgramE2E {
 protected:
  void SetUp() override {
    const std::string alone = RunPath("alone");
    std::filesystem::create_directories(alone);
    std::filesystem::copy_file(ProgramToRun(VELTRANE_UNDER_TEST), alone + "/veltrane-phone");
    service = std::make_unique<StandInService>();
    service->SetLog({});
    service->Start(VELTRANE_TEST_PORT);
    program = std::make_unique<ProgramUnderTest>(alone + "/veltrane-phone", display.name(),
                                                 bus.Environment());
  }
};

TEST_F(MissingGuardModuleE2E, IsAFailureAtTheStartAndSendsNothing) {
  PollUntil([this] { return program->Output().find("veltrane-phone:") != std::string::npos; }, 20s);
  const std::string output = program->Output();
  EXPECT_NE(output.find("找不到显示回复所需的防护模块"), std::string::npos) << output;
  // The report's dialog, the program's only window, waits for the user.
  std::string dialog;
  ASSERT_TRUE(PollUntil(
      [&] {
        dialog = MappedWindowOf(display.name(), program->pid(), "Veltrane免费网络电话");
        return !dialog.empty();
      },
      20s))
      << "no report";
  EXPECT_TRUE(program->Running());
  RunCommand("DISPLAY=" + display.name() + " xdotool windowfocus --sync " + dialog + " key Return");
  EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(1));
  EXPECT_TRUE(service->Requests().empty()) << "a page was asked for unguarded";
}

// Outside a UTF-8 locale GTK cannot write the title into the legacy WM_NAME; the UTF-8
// _NET_WM_NAME carries it, and the program works the same.
class LocaleE2E : public ProgramE2E, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    StartWith(Announcement::kWelcomeLine, VELTRANE_UNDER_TEST,
              {{"LC_ALL", GetParam()}, {"LANG", GetParam()}, {"LANGUAGE", ""}});
  }
};

TEST_P(LocaleE2E, TheTitleIsWholeAndACallGoesOut) {
  EXPECT_EQ(TitleOf(display.name(), std::stoul(program->WaitForWindow())),
            "Veltrane免费网络电话 - 无限回拨");
  TypeInto(kText1, "13591234567");
  TypeInto(kText4, "123456");
  program->Click(kCommand2.x, kCommand2.y);
  standin::RecordedRequest call;
  ASSERT_TRUE(service->WaitForRequest("/phone/", 10s, &call));
  EXPECT_EQ(call.target, "/phone/?op=call&userid=13591234567&password=123456&master=&target=");
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleE2E, ::testing::Values("C", "POSIX", "C.UTF-8"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.erase(std::remove(name.begin(), name.end(), '.'), name.end());
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name;
                         });

TEST_F(ProgramE2E, TheWindowCarriesTheProgramIcon) {
  const std::string icon = RunCommand("DISPLAY=" + display.name() + " xprop -id " +
                                      program->WaitForWindow() + " _NET_WM_ICON | head -1");
  EXPECT_NE(icon.find("Icon (16 x 16)"), std::string::npos) << icon;
}

std::string StartupWMClass() {
  std::ifstream entry(VELTRANE_DESKTOP_ENTRY);
  for (std::string line; std::getline(entry, line);) {
    if (line.rfind("StartupWMClass=", 0) == 0) return line.substr(15);
  }
  return "";
}

// The desktop ties the window to its launcher and icon by its WM_CLASS, and on Wayland by its
// app_id, which GTK takes from the same program name: with a session bus or without one.
TEST_F(ProgramE2E, TheWindowIsTiedToItsDesktopEntryWithOrWithoutABus) {
  ASSERT_FALSE(StartupWMClass().empty()) << "no StartupWMClass in " << VELTRANE_DESKTOP_ENTRY;
  const std::string expected =
      "WM_CLASS(STRING) = \"" + StartupWMClass() + "\", \"" + StartupWMClass() + "\"";
  EXPECT_EQ(RunCommand("DISPLAY=" + display.name() + " xprop -id " + program->WaitForWindow() +
                       " WM_CLASS"),
            expected);

  ProgramUnderTest without_bus(VELTRANE_UNDER_TEST, display.name(),
                               {{"DBUS_SESSION_BUS_ADDRESS", "disabled:"}});
  EXPECT_EQ(RunCommand("DISPLAY=" + display.name() + " xprop -id " +
                       without_bus.WaitForWindow() + " WM_CLASS"),
            expected);
}

// With a session bus, a unique application would hand a second start to the first process.
TEST_F(ProgramE2E, ASecondStartIsASecondIndependentProgram) {
  ProgramUnderTest second(VELTRANE_UNDER_TEST, display.name(), bus.Environment());
  PollUntil([this] { return VisibleNamedWindows(display.name()) >= 2; }, 30s, 100ms);
  EXPECT_EQ(VisibleNamedWindows(display.name()), 2) << "one window per start";
  EXPECT_TRUE(program->Running());
  EXPECT_TRUE(second.Running()) << second.Output();
}

}  // namespace
}  // namespace veltrane::e2e
