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
  SendingRule rule(kService);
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
                    {.address = kCall, .own_load = true, .redirected_from = kOther},
                    false},
        RequestCase{"ARedirectToAnotherPage", {.address = kOther, .redirected_from = kOther}, true},
        RequestCase{"AnotherPage", {.address = kOther}, true},
        RequestCase{"AnotherSiteBeforeAnyPress", {.address = "http://127.0.0.2:8472/hm.js"}, true},
        RequestCase{"AnotherPageOfAReplyShownAgain", {.address = kOther, .quiet = true}, false},
        RequestCase{"APressAddressOfAReplyShownAgain", {.address = kCall, .quiet = true}, false},
        RequestCase{
            "TheBytesOfAReplyShownAgain", {.address = "data:text/html,x", .quiet = true}, true},
        RequestCase{"ANoticeOfOurs", {.address = "about:blank", .quiet = true}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Once a press has gone out, what its reply and the pages after it ask for.
struct AfterPressCase {
  const char* name;
  const char* address;
  bool sent;
};

class AfterPressTest : public ::testing::TestWithParam<AfterPressCase> {};

TEST_P(AfterPressTest, ReachesTheServiceAlone) {
  SendingRule rule(kService);
  ASSERT_TRUE(rule.MaySend({.address = kCall, .own_load = true}));
  EXPECT_EQ(rule.MaySend({.address = GetParam().address}), GetParam().sent) << GetParam().address;
  // The same holds for the next press's reply.
  ASSERT_TRUE(rule.MaySend({.address = kCall, .own_load = true}));
  EXPECT_EQ(rule.MaySend({.address = GetParam().address}), GetParam().sent) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AfterPressTest,
    ::testing::Values(
        // The service, however its address is spelt.
        AfterPressCase{"ItsResultPage", "http://127.0.0.1:8470/phone/result2.asp", true},
        AfterPressCase{"ItsPicture", "HTTP://127.0.0.1.:8470/logo.gif", true},
        AfterPressCase{"ItsRootWithTheDefaultPortOfAnotherScheme", "http://127.0.0.1:8470/", true},
        // What sends nothing.
        AfterPressCase{"APageOfOurs", "about:blank", true},
        AfterPressCase{"ABlob", "blob:http://127.0.0.1:8470/5c1e", true},
        AfterPressCase{"AData", "data:image/gif;base64,R0lGOD", true},
        // Another site, or the service under another name, port or scheme.
        AfterPressCase{"AnAnalyticsCounter", "http://hm.baidu.com/hm.js?x", false},
        AfterPressCase{"AnotherLoopbackAddress", "http://127.0.0.2:8472/report", false},
        AfterPressCase{"ANameThatCarriesThePassword", "http://p739251.leak.test/a.gif", false},
        AfterPressCase{"TheServiceAsLocalhost", "http://localhost:8470/phone/result", false},
        AfterPressCase{"TheServiceOnAnotherPort", "http://127.0.0.1:8471/", false},
        AfterPressCase{"TheServiceOverHttps", "https://127.0.0.1:8470/", false},
        AfterPressCase{"AWebSocketOfAnotherSite", "ws://127.0.0.2:8472/", false},
        AfterPressCase{"AFile", "file:///etc/passwd", false},
        AfterPressCase{"NotAnAddress", "http://", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AfterPressTest, TheServicesOwnRedirectsLetInTheOriginTheyEndOn) {
  SendingRule rule(kService);
  ASSERT_TRUE(rule.MaySend({.address = kCall, .own_load = true}));
  const char* via = "https://pay.example.net/hop?t=1";
  const char* result = "http://result.example.net:8080/ok?t=2";
  EXPECT_TRUE(rule.MaySend({.address = via, .redirected_from = kCall}));
  EXPECT_TRUE(rule.MaySend({.address = result, .redirected_from = via}));
  EXPECT_EQ(rule.press_load_at(), result);
  EXPECT_TRUE(rule.MaySend({.address = "http://RESULT.example.net:8080/logo.gif"}));
  EXPECT_TRUE(rule.MaySend({.address = "http://127.0.0.1:8470/logo.gif"}));
  // Where the redirects ended, not where they passed, and no one else.
  EXPECT_FALSE(rule.MaySend({.address = "https://pay.example.net/x"}));
  EXPECT_FALSE(rule.MaySend({.address = "http://result.example.net/ok"}));
  // A redirect of another request, from somewhere else, lets nothing in.
  EXPECT_FALSE(rule.MaySend({.address = "http://127.0.0.2:8472/", .redirected_from = via}));
  EXPECT_FALSE(
      rule.MaySend({.address = "http://127.0.0.2:8472/", .redirected_from = "about:blank"}));
  EXPECT_FALSE(rule.MaySend({.address = "http://127.0.0.2:8472/"}));
  // Nor does a redirect of the press's load to anything but a web page.
  SendingRule fresh(kService);
  ASSERT_TRUE(fresh.MaySend({.address = kCall, .own_load = true}));
  EXPECT_FALSE(fresh.MaySend({.address = "file:///etc/passwd", .redirected_from = kCall}));
  // The next press starts afresh: the service alone.
  ASSERT_TRUE(rule.MaySend({.address = kCall, .own_load = true}));
  EXPECT_FALSE(rule.MaySend({.address = "http://result.example.net:8080/logo.gif"}));
}

TEST(AfterPressTest, AProcessThatTakesOverIsConfinedAsTheOneBefore) {
  SendingRule before(kService);
  EXPECT_TRUE(before.press_load_at().empty());
  ASSERT_TRUE(before.MaySend({.address = kCall, .own_load = true}));
  ASSERT_TRUE(before.MaySend(
      {.address = "http://result.example.net/ok", .redirected_from = before.press_load_at()}));

  SendingRule after(kService);
  after.Resume(before.press_load_at());
  EXPECT_TRUE(after.MaySend({.address = "http://result.example.net/logo.gif"}));
  EXPECT_TRUE(after.MaySend({.address = "http://127.0.0.1:8470/logo.gif"}));
  EXPECT_FALSE(after.MaySend({.address = "http://127.0.0.2:8472/"}));

  SendingRule unpressed(kService);
  unpressed.Resume("");
  EXPECT_TRUE(unpressed.MaySend({.address = "http://127.0.0.2:8472/"}));
}

struct NameCase {
  const char* service;
  const char* address;
  bool same;
};

class ServiceNameTest : public ::testing::TestWithParam<NameCase> {};

// The service's host as a resolver reads it; another name for the same machine is another host.
TEST_P(ServiceNameTest, IsTheServiceAsAResolverReadsIt) {
  const auto service = OriginOf(GetParam().service);
  const auto other = OriginOf(GetParam().address);
  ASSERT_TRUE(service && other);
  EXPECT_EQ(*service == *other, GetParam().same) << GetParam().service << " " << GetParam().address;
  const SendingRule rule(GetParam().service);
  const std::string press = std::string(GetParam().address) + "/phone/?op=call";
  EXPECT_EQ(rule.IsPressAddress(press), GetParam().same) << press;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ServiceNameTest,
    ::testing::Values(NameCase{"http://Phone.Example.NET", "http://phone.example.net", true},
                      NameCase{"http://phone.example.net.", "http://PHONE.example.net", true},
                      NameCase{"http://phone.example.net", "http://phone.example.net..", true},
                      NameCase{"http://电话.中国", "http://xn--wny669b.xn--fiqs8s", true},
                      NameCase{"http://xn--wny669b.xn--fiqs8s", "http://电话.中国", true},
                      NameCase{"http://电话.中国:8471", "http://XN--WNY669B.xn--FIQS8S.:8471", true},
                      NameCase{"http://电话.中国", "http://电话.公司", false},
                      NameCase{"http://127.0.0.1:8470", "http://localhost:8470", false},
                      NameCase{"http://localhost:8470", "http://127.0.0.1:8470", false},
                      NameCase{"http://127.0.0.1:8470", "http://[::1]:8470", false},
                      NameCase{"https://phone.example.net", "https://phone.example.net:443", true},
                      NameCase{"https://phone.example.net", "http://phone.example.net:443", false}));

}  // namespace
}  // namespace veltrane
