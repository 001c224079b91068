// Replies that try to send a press's address again, or the other press's, through the real
// program: whatever way a page makes a request, the service gets exactly the requests that the
// presses asked for, the strip reads the reply that the press brought, and the next press is
// shown and sent once. Pages that are no press's address still come. The stand-in's table holds
// the cases; what the guard decides of each address is the unit tests' part.

#include <gtest/gtest.h>

#include "reply_fixture.hpp"
#include "resend_replies.hpp"
#include "window_points.hpp"

namespace veltrane::standin {
void PrintTo(const ResendCase& row, std::ostream* out) { *out << row.name; }
}  // namespace veltrane::standin

namespace veltrane::e2e {
namespace {

using standin::ResendCase;

struct Press {
  const char* name;
  Point button;
  Point other_button;
  const char* op;
};
void PrintTo(const Press& press, std::ostream* out) { *out << press.name; }
constexpr Press kPresses[] = {{"Registration", kCommand1, kCommand2, "reg"},
                              {"Call", kCommand2, kCommand1, "call"}};

class ResendReplyE2E : public ReplyE2E,
                       public ::testing::WithParamInterface<std::tuple<ResendCase, Press>> {
 protected:
  void SetUp() override { StartIn("zh_CN.UTF-8"); }
};

TEST_P(ResendReplyE2E, RingsOnlyWhenPressed) {
  const auto& [row, press] = GetParam();
  const std::string announced = StripTextOf(at, program->pid());
  // The other press first, answered as the service answers it: its address is one the reply
  // may try to send.
  PressAndWaitForItsRequest(press.other_button);
  const std::string answered =
      StripTextOnceIt([&](const std::string& text) { return !text.empty() && text != announced; });
  ASSERT_NE(answered, announced) << "the other press was never answered";

  service->SetPhoneBehaviour(PhoneBehaviour::kResend, row.name);
  PressAndWaitForItsRequest(press.button);
  EXPECT_EQ(StripTextOnceItIs(row.shown), row.shown);
  if (*row.reported != '\0') {
    // The page stayed, after the time in which it tried to send.
    EXPECT_TRUE(service->WaitForRequest(std::string("/report?what=") + row.reported + "&", 10s))
        << "the reply's page did not stay";
    EXPECT_EQ(StripTextOf(at, program->pid()), row.shown);
  }
  program->Shoot(std::string("resend-") + row.name + "-" + press.name);
  std::vector<std::string> requests = PhoneRequests();
  ASSERT_EQ(requests.size(), 2u) << "a press's address was sent again: " << requests.back();
  EXPECT_EQ(requests[1].rfind(std::string("/phone/?op=") + press.op + "&", 0), 0u) << requests[1];
  if (*row.brings != '\0') {
    EXPECT_EQ(RequestsFor(row.brings), row.brought) << row.brings;
  }
  EXPECT_EQ(VisibleNamedWindows(display.name()), 1) << "a dialog or window opened";

  // The next press is shown, and sent once.
  service->SetPhoneBehaviour(PhoneBehaviour::kNumbered);
  PressAndWaitForItsRequest(press.button);
  EXPECT_TRUE(StripShows(RgbFromHex(standin::NumberedColour(3))))
      << "the next press's reply is not shown";
  requests = PhoneRequests();
  ASSERT_EQ(requests.size(), 3u) << "a press's address was sent again: " << requests.back();
  EXPECT_EQ(requests[2].rfind(std::string("/phone/?op=") + press.op + "&", 0), 0u) << requests[2];
  // The mark of the program's own loads stays on the machine, on every request of every page.
  for (const auto& request : service->Requests()) {
    EXPECT_TRUE(request.extra_headers.empty())
        << request.target << " came with " << request.extra_headers.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ResendReplyE2E,
                         ::testing::Combine(::testing::ValuesIn(standin::ResendCases()),
                                            ::testing::ValuesIn(kPresses)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

}  // namespace
}  // namespace veltrane::e2e
