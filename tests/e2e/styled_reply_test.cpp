// Replies as the services of this kind write them, through the real program and in both
// locales: each reads as Chinese in whatever encoding it came, labelled or not, with one request
// for its press; what a script said in a dialog is the answer, and neither history, a refresh,
// a reload nor a redirect back sends a press's address again. What Orca says of them is the
// screen reader test's part; the stand-in's tables hold the cases.

#include <gtest/gtest.h>

#include "reply_fixture.hpp"
#include "strip_watch.hpp"
#include "styled_replies.hpp"

namespace veltrane::standin {
// Found by the tests' parameter printer next to the rows it prints.
void PrintTo(const EncodingCase& row, std::ostream* out) { *out << row.name; }
void PrintTo(const ScriptCase& row, std::ostream* out) { *out << row.name; }
}  // namespace veltrane::standin

namespace veltrane::e2e {
namespace {

template <typename Case>
class StyledReplyE2E : public ReplyE2E,
                       public ::testing::WithParamInterface<std::tuple<Case, const char*>> {
 protected:
  void SetUp() override { StartIn(std::get<1>(this->GetParam())); }

  std::string ShotName(const char* kind, const char* name) {
    return std::string(kind) + "-" + name + LocaleSuffix(std::get<1>(this->GetParam()));
  }
};

using standin::EncodingCase;
using standin::ScriptCase;

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<std::tuple<Case, const char*>>& info) {
  return std::string(std::get<0>(info.param).name) + LocaleSuffix(std::get<1>(info.param));
}

using ReplyEncodingE2E = StyledReplyE2E<EncodingCase>;

TEST_P(ReplyEncodingE2E, ReadsAsChineseWithOneRequestForThePress) {
  const EncodingCase& row = std::get<0>(GetParam());
  service->SetPhoneBehaviour(PhoneBehaviour::kStyled, row.name);
  // When the reply's line is first drawn, a reply shown again included.
  StripWatch watch(display.name(), program->WaitForWindow(), kStripLeft, kStripTop, kStripRight,
                   kStripBottom, {kRinging}, 30);
  PressAndWaitForItsRequest(kCommand2);
  standin::RecordedRequest request;
  ASSERT_TRUE(service->WaitForRequest("/phone/", 0ms, &request));
  EXPECT_EQ(StripTextOnceItIs(row.shown), row.shown);
  const auto drawn = watch.FirstShowing(0, 20, request.arrived);
  if (drawn != StripWatch::Clock::time_point::max()) {
    std::printf("the reply's line drawn %lld ms after its request\n",
                static_cast<long long>((drawn - request.arrived) / 1ms));
  }
  program->Shoot(ShotName("encoding", row.name));
  // Read again from the bytes that came, never fetched again: a call rings two phones.
  EXPECT_EQ(PhoneRequests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplyEncodingE2E,
                         ::testing::Combine(::testing::ValuesIn(standin::EncodingCases()),
                                            ::testing::ValuesIn(kLocales)),
                         CaseName<EncodingCase>);

using ScriptReplyE2E = StyledReplyE2E<ScriptCase>;

TEST_P(ScriptReplyE2E, ShowsWhatItSaidAndSendsNothingThatNoPressAskedFor) {
  const ScriptCase& row = std::get<0>(GetParam());
  // An earlier reply, which a step back through history would bring back and ask for again.
  PressAndWaitForItsRequest(kCommand1);
  const std::string registered =
      StripTextOnceIt([](const std::string& text) { return text.rfind("注册成功", 0) == 0; });
  ASSERT_EQ(registered.rfind("注册成功", 0), 0u) << registered;

  service->SetPhoneBehaviour(PhoneBehaviour::kStyled, row.name);
  PressAndWaitForItsRequest(kCommand2);
  EXPECT_EQ(StripTextOnceItIs(row.shown), row.shown);
  EXPECT_EQ(StripPixelsOf(kRegistered), 0) << "the earlier reply stands";
  program->Shoot(ShotName("script", row.name));
  if (*row.reported != '\0') {
    // The page stayed, after the time in which it tried to ask for itself again.
    EXPECT_TRUE(service->WaitForRequest(std::string("/report?what=") + row.reported + "&", 10s))
        << "the reply's page did not stay";
    EXPECT_EQ(StripTextOf(at, program->pid()), row.shown);
  }

  // A last press, whose request comes after whatever the reply sent of its own accord.
  service->SetPhoneBehaviour(PhoneBehaviour::kNumbered);
  PressAndWaitForItsRequest(kCommand2);
  const std::vector<std::string> requests = PhoneRequests();
  ASSERT_EQ(requests.size(), 3u) << "a press's address was sent again";
  EXPECT_EQ(requests[0].rfind("/phone/?op=reg&", 0), 0u) << requests[0];
  EXPECT_EQ(requests[1].rfind("/phone/?op=call&", 0), 0u) << requests[1];
  EXPECT_EQ(requests[2], requests[1]);
  EXPECT_TRUE(StripShows(RgbFromHex(standin::NumberedColour(3))))
      << "the last press's reply is not shown";
  if (*row.leads_to != '\0') {
    EXPECT_EQ(RequestsFor(row.leads_to), 1);
  }
  EXPECT_EQ(VisibleNamedWindows(display.name()), 1) << "a dialog or window opened";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptReplyE2E,
                         ::testing::Combine(::testing::ValuesIn(standin::ScriptCases()),
                                            ::testing::ValuesIn(kLocales)),
                         CaseName<ScriptCase>);

}  // namespace
}  // namespace veltrane::e2e
