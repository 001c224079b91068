// Replies that try to carry a press's secrets to another host, through the real program: the
// call's password and numbers from the reply's address and text, a registration's new password
// from its text. Another host on another loopback address counts what reaches it, and a resolver
// of the test's own hears every name looked up. Whatever a page tries, nothing reaches the other
// host, no name is looked up, the service hears the press once, the strip reads the reply, and
// the next press is shown and sent once. Before any press, the start page loads what it holds.

#include <glib.h>
#include <gtest/gtest.h>

#include "counting_host.hpp"
#include "locale_environment.hpp"
#include "leak_replies.hpp"
#include "own_resolver.hpp"
#include "reply_fixture.hpp"
#include "window_points.hpp"

namespace veltrane::standin {
void PrintTo(const LeakCase& row, std::ostream* out) { *out << row.name; }
}  // namespace veltrane::standin

namespace veltrane::e2e {
namespace {

using standin::LeakCase;

constexpr const char* kAccount = "13597532468";
constexpr const char* kPassword = "739251";
constexpr const char* kMaster = "13800138000";
constexpr const char* kTarget = "13900139000";

enum class Press { kRegistration, kCall };
void PrintTo(Press press, std::ostream* out) {
  *out << (press == Press::kCall ? "Call" : "Registration");
}

// The program with another host beside the service and a resolver of the test's own, both in
// place before it starts.
class OtherHostE2E : public ReplyE2E {
 protected:
  void SetUp() override {
    other.Start(standin::kOtherHostAddress, standin::kOtherHostPort);
    StartIn("zh_CN.UTF-8");
  }

  // What reached the other host, as a line each, its query and body left out: they may hold
  // the secrets, which no log gets.
  std::string WhatReachedTheOtherHost() const {
    std::string lines;
    for (const auto& request : other.Requests()) {
      lines += request.method + " " + request.target.substr(0, request.target.find('?')) + "\n";
    }
    return lines;
  }

  // Names asked of the resolver, any run of digits in them masked; any name is another host's,
  // since the service is an address.
  std::string NamesLookedUp() const {
    std::string names;
    for (const auto& name : resolver.NamesAsked()) {
      for (const char c : name) names += g_ascii_isdigit(c) ? '#' : c;
      names += "\n";
    }
    return names;
  }

  void Retype(Point field, const std::string& text) {
    program->Click(field.x, field.y);
    program->Key("ctrl+a BackSpace");
    program->Type(text);
  }

  OwnResolver resolver;
  standin::CountingHost other;
};

class LeakE2E : public OtherHostE2E,
                public ::testing::WithParamInterface<std::tuple<LeakCase, Press>> {};

TEST_P(LeakE2E, ReachesTheServiceAlone) {
  const auto& [row, press] = GetParam();
  const bool call = press == Press::kCall;
  const std::string op = call ? "call" : "reg";
  service->SetPhoneBehaviour(PhoneBehaviour::kLeak, row.name);
  if (call) {
    service->AddAccount(kAccount, kPassword);
    Retype(kText1, kAccount);
    Retype(kText4, kPassword);
    Retype(kText2, kMaster);
    Retype(kText3, kTarget);
  }
  PressAndWaitForItsRequest(call ? kCommand2 : kCommand1);
  std::string reply_line = std::string("正在回拨 ") + kMaster + " 和 " + kTarget;
  if (!call) {
    standin::RecordedRequest registration;
    ASSERT_TRUE(service->WaitForRequest("/phone/?op=reg&", 0ms, &registration));
    const std::string account =
        registration.target.substr(registration.target.find("new_userid=") + 11);
    reply_line = "注册成功！密码：" + service->PasswordOf(account);
  }

  // The page has tried, and stayed, or gone on to the service's result page.
  ASSERT_TRUE(service->WaitForRequest(std::string("/report?what=") + row.name + "&", 20s))
      << "the page never said it had tried";
  const std::string shown = *row.shown != '\0' ? row.shown
                            : row.leads_on     ? standin::kLandingLine
                                               : reply_line;
  EXPECT_EQ(StripTextOnceItIs(shown), shown) << "the reply's message is not what the strip reads";
  program->Shoot(std::string("leak-") + row.name + "-" + op);
  EXPECT_TRUE(other.Requests().empty()) << "reached the other host:\n" << WhatReachedTheOtherHost();
  EXPECT_TRUE(resolver.NamesAsked().empty()) << "names looked up:\n" << NamesLookedUp();
  EXPECT_EQ(RequestsFor("/phone/?op=" + op + "&"), 1) << "the service heard the press again";
  EXPECT_EQ(VisibleNamedWindows(display.name()), 1) << "a window opened";

  // The next press is shown, and sent once.
  service->SetPhoneBehaviour(PhoneBehaviour::kNumbered);
  PressAndWaitForItsRequest(call ? kCommand2 : kCommand1);
  EXPECT_TRUE(StripShows(RgbFromHex(standin::NumberedColour(2))))
      << "the next press's reply is not shown";
  EXPECT_EQ(RequestsFor("/phone/?op=" + op + "&"), 2);
  EXPECT_TRUE(other.Requests().empty()) << "reached the other host:\n" << WhatReachedTheOtherHost();
}

INSTANTIATE_TEST_SUITE_P(Ways, LeakE2E,
                         ::testing::Combine(::testing::ValuesIn(standin::LeakCases()),
                                            ::testing::Values(Press::kRegistration, Press::kCall)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == Press::kCall ? "_Call"
                                                                           : "_Registration");
                         });

class ForeignStartPageE2E : public OtherHostE2E {
 protected:
  void SetUp() override {
    other.Start(standin::kOtherHostAddress, standin::kOtherHostPort);
    StartWith(Announcement::kPictureOfAnotherSite);
  }
};

// An announcement of the community site keeps what it holds of other sites; a press's reply
// does not reach them, though the page before it did.
TEST_F(ForeignStartPageE2E, KeepsItsPictureOfAnotherSiteUntilAPressGoesOut) {
  ASSERT_TRUE(other.WaitForRequests(1, 20s)) << "the start page's picture was never asked for";
  EXPECT_EQ(other.Requests().front().target, standin::kOtherSitePicturePath);
  service->SetPhoneBehaviour(PhoneBehaviour::kLeak, "PictureOfTheAddress");
  PressAndWaitForItsRequest(kCommand1);
  ASSERT_TRUE(service->WaitForRequest("/report?what=PictureOfTheAddress&", 20s));
  EXPECT_EQ(other.Requests().size(), 1u) << "reached the other host:\n" << WhatReachedTheOtherHost();
}

// The service's own redirect of a press to a result page on another site: that site is where
// the service's answer is, and the strip shows it; the other host still gets nothing.
TEST_F(OtherHostE2E, ThePressRedirectedByTheServiceShowsWhereTheRedirectEnds) {
  standin::CountingHost result_site;
  result_site.Start("127.0.0.3", standin::kOtherHostPort + 1);
  service->SetPhoneBehaviour(PhoneBehaviour::kRedirect, result_site.Origin() + "/result?t=1");
  PressAndWaitForItsRequest(kCommand1);
  EXPECT_EQ(StripTextOnceItIs("Another site."), "Another site.") << "the result page is not shown";
  ASSERT_TRUE(result_site.WaitForRequests(1, 10s));
  EXPECT_EQ(result_site.Requests().front().target, "/result?t=1");
  EXPECT_TRUE(other.Requests().empty()) << "reached the other host:\n" << WhatReachedTheOtherHost();

  service->SetPhoneBehaviour(PhoneBehaviour::kNumbered);
  PressAndWaitForItsRequest(kCommand1);
  EXPECT_TRUE(StripShows(RgbFromHex(standin::NumberedColour(2))))
      << "the next press's reply is not shown";
  EXPECT_EQ(RequestsFor("/phone/?op=reg&"), 2);
}

// The service under a Chinese name, as .中国 and .公司 hosts are, written as a packager writes it
// and resolved by the test's own hosts file: its start page, a registration and a call work, and
// a reply still reaches it alone.
class ChineseHostE2E : public ReplyE2E {
 protected:
  void SetUp() override {
    other.Start(standin::kOtherHostAddress, standin::kOtherHostPort);
    StartWith(Announcement::kWelcomeLine, VELTRANE_CHINESE_HOST, LocaleEnvironment("zh_CN.UTF-8"));
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
  }

  OwnResolver resolver{{{"xn--wny669b.test", "127.0.0.1"}}};
  standin::CountingHost other;
};

TEST_F(ChineseHostE2E, RegistersCallsAndReachesTheServiceAlone) {
  EXPECT_TRUE(StripShows(kAnnouncement)) << "the start page is not shown";
  PressAndWaitForItsRequest(kCommand1);
  standin::RecordedRequest registration;
  ASSERT_TRUE(service->WaitForRequest("/phone/?op=reg&", 0ms, &registration));
  const std::string account =
      registration.target.substr(registration.target.find("new_userid=") + 11);
  const std::string registered = "注册成功！密码：" + service->PasswordOf(account);
  EXPECT_EQ(StripTextOnceItIs(registered), registered);

  service->SetPhoneBehaviour(PhoneBehaviour::kLeak, "PictureOfTheAddress");
  TypeInto(kText4, service->PasswordOf(account));
  TypeInto(kText2, kMaster);
  TypeInto(kText3, kTarget);
  PressAndWaitForItsRequest(kCommand2);
  ASSERT_TRUE(service->WaitForRequest("/report?what=PictureOfTheAddress&", 20s));
  const std::string ringing = std::string("正在回拨 ") + kMaster + " 和 " + kTarget;
  EXPECT_EQ(StripTextOnceItIs(ringing), ringing);
  EXPECT_EQ(RequestsFor("/phone/?op=call&userid=" + account + "&"), 1);
  EXPECT_TRUE(other.Requests().empty());
  EXPECT_TRUE(resolver.NamesAsked().empty()) << resolver.NamesAsked().front();
}

}  // namespace
}  // namespace veltrane::e2e
