// Which addresses are a press's, as a server would read them, and which requests the guard lets
// out: its own load, a redirect, a subresource, a page shown again. How the two processes of the
// view apply the rule is the end-to-end tests' part.

#include "status/guard/sending_rule.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

constexpr const char* kService = "http://127.0.0.1:8470";

struct AddressCase {
  const char* address;
  bool press;
};

class PressAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PressAddressTest, IsAPressAddressAsTheServerReadsIt) {
  const SendingRule rule(kService);
  EXPECT_EQ(rule.IsPressAddress(GetParam().address), GetParam().press) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, PressAddressTest,
    ::testing::Values(
        // The presses' own, with any query or fragment.
        AddressCase{"http://127.0.0.1:8470/phone/?op=call&userid=1&password=2&master=3&target=4",
                    true},
        AddressCase{"http://127.0.0.1:8470/phone/?op=reg&new_userid=135928", true},
        AddressCase{"http://127.0.0.1:8470/phone/?op=call&t=1", true},
        AddressCase{"http://127.0.0.1:8470/phone/", true},
        AddressCase{"http://127.0.0.1:8470/phone/#x", true},
        AddressCase{"http://127.0.0.1:8470/phone?op=call", true},
        // The same path spelt otherwise.
        AddressCase{"http://127.0.0.1:8470/%70hone/?op=call", true},
        AddressCase{"http://127.0.0.1:8470/PHONE/?op=call", true},
        AddressCase{"http://127.0.0.1:8470//phone//?op=call", true},
        AddressCase{"http://127.0.0.1:8470/x/../phone/./?op=call", true},
        AddressCase{"http://127.0.0.1:8470/x/%2e%2e/phone/?op=call", true},
        AddressCase{"http://127.0.0.1:8470/phone%2F?op=call", true},
        // A broken escape in the query, which a strict parser would give up on; one in the path
        // on the service's origin, which nobody can say how the server reads, counts as a press.
        AddressCase{"http://127.0.0.1:8470/phone/?op=call&x=%zz", true},
        AddressCase{"http://127.0.0.1:8470/phone/?op=call&x=%", true},
        AddressCase{"http://127.0.0.1:8470/%zzphone/", true},
        AddressCase{"http://127.0.0.1:8470/ph%00one/", true},
        // The same origin otherwise spelt, and a WebSocket's handshake to it.
        AddressCase{"HTTP://127.0.0.1:8470/phone/?op=call", true},
        AddressCase{"http://127.0.0.1.:8470/phone/?op=call", true},
        AddressCase{"ws://127.0.0.1:8470/phone/?op=call", true},
        // Other pages of the service, and other servers.
        AddressCase{"http://127.0.0.1:8470/landing", false},
        AddressCase{"http://127.0.0.1:8470/phone/logo.gif", false},
        AddressCase{"http://127.0.0.1:8470/phonebook/?op=call", false},
        AddressCase{"http://127.0.0.1:8470/status?next=/phone/", false},
        AddressCase{"http://127.0.0.1:8471/phone/?op=call", false},
        AddressCase{"https://127.0.0.1:8470/phone/?op=call", false},
        AddressCase{"http://127.0.0.2:8470/phone/?op=call", false},
        AddressCase{"about:blank", false}, AddressCase{"data:text/html,phone", false},
        AddressCase{"/phone/?op=call", false}, AddressCase{"", false}));

TEST(PressAddressTest, TheDefaultPortIsTheSameOrigin) {
  const SendingRule rule("http://Phone.Example.NET");
  EXPECT_TRUE(rule.IsPressAddress("http://phone.example.net:80/phone/?op=call"));
  EXPECT_TRUE(rule.IsPressAddress("http://phone.example.net/phone/?op=reg"));
  EXPECT_FALSE(rule.IsPressAddress("http://phone.example.net:8080/phone/?op=call"));
  EXPECT_FALSE(rule.IsPressAddress("http://example.net/phone/?op=call"));
}

struct RequestCase {
  const char* name;
  OutgoingRequest request;
  bool sent;
};

class MaySendTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(MaySendTest, LetsOutOnlyWhatNoPressAddressIsOrThePressAskedFor) {
  const SendingRule rule(kService);
  EXPECT_EQ(rule.MaySend(GetParam().request), GetParam().sent);
}

constexpr const char* kCall = "http://127.0.0.1:8470/phone/?op=call&userid=1";
constexpr const char* kOther = "http://127.0.0.1:8470/landing";

INSTANTIATE_TEST_SUITE_P(
    Requests, MaySendTest,
    ::testing::Values(
        RequestCase{"ThePresssOwnLoad", {.address = kCall, .own_load = true}, true},
        RequestCase{"APressAddressOfAPage", {.address = kCall}, false},
        RequestCase{"ARedirectOfItsOwnLoadToAPressAddress",
                    {.address = kCall, .own_load = true, .redirect = true},
                    false},
        RequestCase{"ARedirectToAnotherPage", {.address = kOther, .redirect = true}, true},
        RequestCase{"AnotherPage", {.address = kOther}, true},
        RequestCase{"AnotherPageOfAReplyShownAgain", {.address = kOther, .quiet = true}, false},
        RequestCase{"APressAddressOfAReplyShownAgain", {.address = kCall, .quiet = true}, false},
        RequestCase{
            "TheBytesOfAReplyShownAgain", {.address = "data:text/html,x", .quiet = true}, true},
        RequestCase{"ANoticeOfOurs", {.address = "about:blank", .quiet = true}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
