// What the strip says for each way a load can fail, from the errors that WebKit's network
// process reports (domain and code, as seen on Debian 12 and 13), and how a server is named.
// That the notice reaches the strip, in any locale, is the end-to-end tests' part.

#include "status/answer/load_failure.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <memory>

namespace veltrane {
namespace {

constexpr const char* kCall = "http://127.0.0.1:8471/phone/?op=call&userid=1&password=secret";

struct FailureCase {
  const char* name;
  const char* domain;  // as `load-failed` names it
  int code;
  const char* line;  // "" where nothing is to be said
};

constexpr const char* kIo = "g-io-error-quark";
constexpr const char* kResolver = "g-resolver-error-quark";
constexpr const char* kTls = "g-tls-error-quark";
constexpr const char* kNetwork = "WebKitNetworkError";
constexpr const char* kPolicy = "WebKitPolicyError";
constexpr const char* kSoup = "soup-session-error-quark";

class FailureLineTable : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailureLineTable, SaysWhatHappenedInChineseWithTheServer) {
  const std::unique_ptr<GError, decltype(&g_error_free)> error(
      g_error_new_literal(g_quark_from_string(GetParam().domain), GetParam().code,
                          "Some English words"),
      &g_error_free);
  const std::string line = FailureLine(error.get(), kCall);
  EXPECT_EQ(line, GetParam().line);
  EXPECT_EQ(line.find("English"), std::string::npos);
  EXPECT_EQ(line.find("secret"), std::string::npos) << "the address's password reached the strip";
}

INSTANTIATE_TEST_SUITE_P(
    Errors, FailureLineTable,
    ::testing::Values(
        FailureCase{"Refused", kIo, G_IO_ERROR_CONNECTION_REFUSED,
                    "未显示：连不上服务器 127.0.0.1:8471。"},
        FailureCase{"HostUnreachable", kIo, G_IO_ERROR_HOST_UNREACHABLE,
                    "未显示：连不上服务器 127.0.0.1:8471。"},
        FailureCase{"NetworkUnreachable", kIo, G_IO_ERROR_NETWORK_UNREACHABLE,
                    "未显示：连不上服务器 127.0.0.1:8471。"},
        FailureCase{"NameNotFound", kResolver, G_RESOLVER_ERROR_NOT_FOUND,
                    "未显示：找不到服务器 127.0.0.1:8471。"},
        FailureCase{"NameServerFailed", kResolver, G_RESOLVER_ERROR_TEMPORARY_FAILURE,
                    "未显示：找不到服务器 127.0.0.1:8471。"},
        FailureCase{"Reset", kIo, G_IO_ERROR_CONNECTION_CLOSED,
                    "未显示：服务器 127.0.0.1:8471 回复中断。"},
        FailureCase{"ClosedEarly", kIo, G_IO_ERROR_PARTIAL_INPUT,
                    "未显示：服务器 127.0.0.1:8471 回复中断。"},
        FailureCase{"TimedOut", kIo, G_IO_ERROR_TIMED_OUT,
                    "未显示：连接服务器 127.0.0.1:8471 超时。"},
        FailureCase{"BadCertificate", kTls, G_TLS_ERROR_BAD_CERTIFICATE,
                    "未显示：服务器 127.0.0.1:8471 安全连接失败。"},
        FailureCase{"Garbled", kSoup, SOUP_SESSION_ERROR_PARSING,
                    "未显示：服务器 127.0.0.1:8471 回复有误。"},
        FailureCase{"OtherScheme", kNetwork, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL,
                    "未显示：回复要转到不允许的地址。"},
        FailureCase{
            "Unknown", "veltrane-test-error-quark", 7,
            "未显示：没有取得服务器 127.0.0.1:8471 的回复（错误 veltrane-test-error-quark 7）。"},
        // A newer load took its place, or the strip refused the reply and says so itself.
        FailureCase{"Superseded", kNetwork, WEBKIT_NETWORK_ERROR_CANCELLED, ""},
        FailureCase{"RefusedByTheStrip", kPolicy,
                    WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NoAnswerLine, NamesTheServer) {
  EXPECT_EQ(NoAnswerLine(kCall), "未显示：服务器 127.0.0.1:8471 无回应。");
}

TEST(ServerOf, GivesHostAndPortOfAnyAbsoluteAddress) {
  for (const auto& [address, server] : std::vector<std::pair<const char*, std::string>>{
           {"http://phone.example.net/phone/?op=reg", "phone.example.net:80"},
           {"https://phone.example.net/", "phone.example.net:443"},
           {"HTTP://Phone.Example.NET:8080/x", "phone.example.net:8080"},
           {"http://[::1]:8471/announce", "[::1]:8471"},
           {"http://user:secret@phone.example.net/", "phone.example.net:80"},
           {"about:blank", ""},
           {"not an address", ""}}) {
    EXPECT_EQ(ServerOf(address), server) << address;
  }
  EXPECT_EQ(ServerOf(nullptr), "");
}

}  // namespace
}  // namespace veltrane
