// What the strip shows after a press, as a person watching it sees it (read through the X server
// about once a millisecond) and as a screen reader reads it: the press's own reply, however late;
// a line saying that the reply is awaited while it is; and for a load that fails or is never
// answered, one line of ours in Chinese that names the server, in any locale. Never the reply to
// an earlier press. Replies that the strip refuses are the hardening tests' part.

#include <gtest/gtest.h>

#include <optional>

#include "accessibility_client.hpp"
#include "locale_environment.hpp"
#include "program_fixture.hpp"
#include "status/answer/load_failure.hpp"
#include "status/answer/no_answer_limit.hpp"
#include "status/notice/notice_pages.hpp"
#include "strip_text.hpp"
#include "strip_watch.hpp"

namespace veltrane::e2e {
namespace {

using Clock = StripWatch::Clock;

enum class Fault {
  kNone,
  kServiceDown,
  kNameUnresolved  // the program under test is built for a service under .invalid
};

// Whether the waiting line shows before the answer.
enum class Waiting {
  kNever,          // a quick answer, which comes with nothing before it
  kWithinASecond,  // one that takes seconds
  kMay             // as long as the machine's resolver takes to give up
};

struct AnswerCase {
  const char* name;
  PhoneBehaviour behaviour;
  std::string argument;
  Fault fault;
  const char* executable;
  // What the strip ends on: a page of the service in this colour, or a notice with this text.
  std::optional<Rgb> reply;
  std::string notice;
  Waiting waiting;
  std::chrono::seconds within;
};

void PrintTo(const AnswerCase& answer, std::ostream* out) { *out << answer.name; }

const Rgb kWaiting = RgbFromHex(kWaitingBackground);
const Rgb kNotice = RgbFromHex(kNoticeBackground);
const std::string kServer = "127.0.0.1:" + std::to_string(VELTRANE_TEST_PORT);
// A frame of GTK's, more or less.
constexpr auto kFrameSlack = 50ms;
enum Colour : std::size_t { kOld, kWaitingLine, kNoticeLine, kReply };

class StripAnswerE2E : public ProgramE2E,
                       public ::testing::WithParamInterface<std::tuple<AnswerCase, const char*>> {
 protected:
  StripAnswerE2E() : at(bus.address(), display.name()) {}

  void SetUp() override {
    const auto& [answer, locale] = GetParam();
    StartWith(Announcement::kWelcomeLine, answer.executable, LocaleEnvironment(locale));
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
    ASSERT_TRUE(StripShows(kAnnouncement));
  }

  std::string StripText() { return StripTextOf(at, program->pid()); }

  // Presses 拨打 and returns when its request reached the service, or for a service that
  // cannot be reached, when the press reached the X server.
  Clock::time_point DialAndWaitForItsRequest(const AnswerCase& answer) {
    const std::size_t before = PhoneRequests().size();
    program->Click(kCommand2.x, kCommand2.y);
    if (answer.fault != Fault::kNone) return Clock::now();
    standin::RecordedRequest request;
    EXPECT_TRUE(service->WaitForRequest("/phone/", 10s, &request, before)) << "nothing was sent";
    return request.arrived;
  }

  AccessibilityClient at;
};

TEST_P(StripAnswerE2E, ShowsThePresssOwnAnswerAndNothingOlder) {
  const AnswerCase& answer = std::get<0>(GetParam());
  const Rgb reply = answer.reply.value_or(Rgb{0, 0, 0});
  StripWatch watch(display.name(), program->WaitForWindow(), kStripLeft, kStripTop, kStripRight,
                   kStripBottom, {kAnnouncement, kWaiting, kNotice, reply}, 30);
  service->SetPhoneBehaviour(answer.behaviour, answer.argument);
  if (answer.fault == Fault::kServiceDown) service->Stop();
  const Clock::time_point asked = DialAndWaitForItsRequest(answer);

  const auto shown = [&] {
    return answer.reply ? watch.FirstShowing(kReply, 20, asked)
                        : watch.FirstShowing(kNoticeLine, kStripPixels / 2, asked);
  };
  ASSERT_TRUE(PollUntil([&] { return shown() != Clock::time_point::max(); }, answer.within))
      << "the strip never showed the answer; it reads: " << StripText();
  const Clock::time_point answered = shown();
  std::printf("%zu samples; answer shown %lld ms after the request\n", watch.SampleCount(),
              static_cast<long long>((answered - asked) / 1ms));

  // The earlier reply goes once the press has been taken, however busy the machine, and does
  // not come back. (GTK draws the cover on its next frame, which may come after the request.)
  const Clock::time_point gone = watch.FirstWithout(kOld, 20, asked);
  EXPECT_LT(gone - asked, 1s) << "the earlier reply stayed after the press";
  const Clock::time_point back = watch.FirstShowing(kOld, 20, gone);
  EXPECT_EQ(back, Clock::time_point::max())
      << "the earlier reply came back " << (back - asked) / 1ms << " ms after the request";
  const Clock::time_point waiting = watch.FirstShowing(kWaitingLine, kStripPixels / 2, asked);
  if (answer.waiting == Waiting::kWithinASecond) {
    EXPECT_LT(waiting - asked, 1s) << "no waiting line within a second";
  } else if (answer.waiting == Waiting::kNever &&
             answered - asked <
                 std::chrono::milliseconds(kWaitingGraceMilliseconds) - kFrameSlack) {
    EXPECT_EQ(waiting, Clock::time_point::max()) << "a waiting line flashed before a quick reply";
  }
  // Once the answer is up, the waiting line is gone.
  EXPECT_EQ(watch.FirstShowing(kWaitingLine, kStripPixels / 2, answered + kFrameSlack),
            Clock::time_point::max());

  if (!answer.notice.empty()) {
    std::string text;
    PollUntil([&] { return (text = StripText()).find(answer.notice) != std::string::npos; }, 10s);
    EXPECT_NE(text.find(answer.notice), std::string::npos) << text;
    EXPECT_EQ(text.rfind("未显示：", 0), 0u) << "not one of the strip's notices: " << text;
  }
  program->Shoot(std::string("answer-") + answer.name + "-" +
                 (std::get<1>(GetParam())[0] == 'z' ? "zh" : "c"));

  // The next press is answered as ever.
  if (answer.fault == Fault::kNameUnresolved) return;
  if (answer.fault == Fault::kServiceDown) {
    service = std::make_unique<StandInService>();
    service->SetLog({});
    service->Start(VELTRANE_TEST_PORT);
  }
  service->SetPhoneBehaviour(PhoneBehaviour::kNumbered);
  DialAndWaitForItsRequest(AnswerCase{});
  EXPECT_TRUE(StripShows(RgbFromHex(standin::NumberedColour(service->PhoneRequestCount()))))
      << "the next press's reply is not shown";
}

// The start page is a load like any other: with nothing at its address, the strip says so in
// Chinese from the first moment, not in WebKit's English.
class StartPageE2E : public ProgramE2E {
 protected:
  StartPageE2E() : at(bus.address(), display.name()) {}
  void SetUp() override {
    auto environment = bus.Environment();
    environment.merge(LocaleEnvironment("zh_CN.UTF-8"));
    program = std::make_unique<ProgramUnderTest>(VELTRANE_UNDER_TEST, display.name(), environment);
    program->WaitForWindow();
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
  }
  AccessibilityClient at;
};

TEST_F(StartPageE2E, AStartPageThatCannotBeFetchedGivesTheNotice) {
  EXPECT_TRUE(StripShows(kNotice, 15s, kStripPixels / 2)) << "no notice in the strip";
  const std::string notice = "未显示：连不上服务器 " + kServer + "。";
  std::string text;
  PollUntil([&] { return (text = StripTextOf(at, program->pid())) == notice; }, 10s);
  EXPECT_EQ(text, notice);
}

const AnswerCase kAnswerCases[] = {
    {"QuickReply", PhoneBehaviour::kService, "", Fault::kNone, VELTRANE_UNDER_TEST, kRefused, "",
     Waiting::kNever, 10s},
    {"SlowReply", PhoneBehaviour::kSlow, "2500", Fault::kNone, VELTRANE_UNDER_TEST, kRefused, "",
     Waiting::kWithinASecond, 15s},
    // The service's own page for its own error is its answer.
    {"ServerError", PhoneBehaviour::kServerError, "", Fault::kNone, VELTRANE_UNDER_TEST, kRefused,
     "", Waiting::kNever, 10s},
    {"ServiceDown",
     PhoneBehaviour::kService,
     "",
     Fault::kServiceDown,
     VELTRANE_UNDER_TEST,
     {},
     "连不上服务器 " + kServer,
     Waiting::kNever,
     10s},
    {"CutMidBody",
     PhoneBehaviour::kCutMidBody,
     "",
     Fault::kNone,
     VELTRANE_UNDER_TEST,
     {},
     "服务器 " + kServer + " 回复中断",
     Waiting::kNever,
     10s},
    {"NameNotResolved",
     PhoneBehaviour::kService,
     "",
     Fault::kNameUnresolved,
     VELTRANE_UNRESOLVED,
     {},
     "找不到服务器 veltrane-service.invalid:" + std::to_string(VELTRANE_TEST_PORT),
     Waiting::kMay,
     10s},
    {"NeverAnswers",
     PhoneBehaviour::kHang,
     "",
     Fault::kNone,
     VELTRANE_UNDER_TEST,
     {},
     "服务器 " + kServer + " 无回应",
     Waiting::kWithinASecond,
     kNoAnswerAfter + 15s},
};

INSTANTIATE_TEST_SUITE_P(Cases, StripAnswerE2E,
                         ::testing::Combine(::testing::ValuesIn(kAnswerCases),
                                            ::testing::ValuesIn(kLocales)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  LocaleSuffix(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace veltrane::e2e
