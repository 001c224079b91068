#include "status/answer/load_failure.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit/webkit.h>

#include <optional>

#include "status/notice/notice_pages.hpp"

namespace veltrane {

namespace {

enum class Failure {
  kCannotConnect,
  kNameNotResolved,
  kConnectionCut,
  kTimedOut,
  kSecureConnection,
  kUnreadableReply,
  kBlockedAddress,
  kUnknown,
};

struct Mapping {
  GQuark (*domain)();              // the domain's quark function
  int code;                        // kAnyCode: every code of the domain
  std::optional<Failure> failure;  // none: nothing to say
};

constexpr int kAnyCode = -1;

// Errors as WebKit's network process reports them: GIO's and libsoup's own where the network
// failed, WebKit's where a load was stopped or refused.
const Mapping kMappings[] = {
    {webkit_network_error_quark, WEBKIT_NETWORK_ERROR_CANCELLED, std::nullopt},
    {g_io_error_quark, G_IO_ERROR_CANCELLED, std::nullopt},
    // The strip's policy ignored the reply, and its notice is on the way.
    {webkit_policy_error_quark, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE,
     std::nullopt},
    {webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, Failure::kBlockedAddress},
    {webkit_policy_error_quark, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT,
     Failure::kBlockedAddress},
    {webkit_network_error_quark, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, Failure::kBlockedAddress},
    {webkit_network_error_quark, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST,
     Failure::kBlockedAddress},
    {g_io_error_quark, G_IO_ERROR_CONNECTION_REFUSED, Failure::kCannotConnect},
    {g_io_error_quark, G_IO_ERROR_HOST_UNREACHABLE, Failure::kCannotConnect},
    {g_io_error_quark, G_IO_ERROR_NETWORK_UNREACHABLE, Failure::kCannotConnect},
    {g_io_error_quark, G_IO_ERROR_PROXY_FAILED, Failure::kCannotConnect},
    {g_io_error_quark, G_IO_ERROR_HOST_NOT_FOUND, Failure::kNameNotResolved},
    {g_resolver_error_quark, kAnyCode, Failure::kNameNotResolved},
    {g_io_error_quark, G_IO_ERROR_CONNECTION_CLOSED, Failure::kConnectionCut},  // also a reset
    {g_io_error_quark, G_IO_ERROR_PARTIAL_INPUT, Failure::kConnectionCut},
    {g_io_error_quark, G_IO_ERROR_NOT_CONNECTED, Failure::kConnectionCut},
    {g_io_error_quark, G_IO_ERROR_TIMED_OUT, Failure::kTimedOut},
    {g_tls_error_quark, kAnyCode, Failure::kSecureConnection},
    {soup_session_error_quark, SOUP_SESSION_ERROR_PARSING, Failure::kUnreadableReply},
    {soup_session_error_quark, SOUP_SESSION_ERROR_ENCODING, Failure::kUnreadableReply},
};

std::optional<Failure> FailureOf(const GError* error) {
  for (const Mapping& mapping : kMappings) {
    if (error->domain == mapping.domain() &&
        (mapping.code == kAnyCode || error->code == mapping.code)) {
      return mapping.failure;
    }
  }
  return Failure::kUnknown;
}

std::string Line(Failure failure, const std::string& server, const GError* error) {
  switch (failure) {
    case Failure::kCannotConnect:
      return "未显示：连不上服务器 " + server + "。";
    case Failure::kNameNotResolved:
      return "未显示：找不到服务器 " + server + "。";
    case Failure::kConnectionCut:
      return "未显示：服务器 " + server + " 回复中断。";
    case Failure::kTimedOut:
      return "未显示：连接服务器 " + server + " 超时。";
    case Failure::kSecureConnection:
      return "未显示：服务器 " + server + " 安全连接失败。";
    case Failure::kUnreadableReply:
      return "未显示：服务器 " + server + " 回复有误。";
    case Failure::kBlockedAddress:
      return RefusalLine(Refusal::kBlockedScheme);
    case Failure::kUnknown:
      break;
  }
  // The engine's own message is English and says nothing more to the user than its code.
  return "未显示：没有取得服务器 " + server + " 的回复（错误 " + g_quark_to_string(error->domain) +
         " " + std::to_string(error->code) + "）。";
}

}  // namespace

std::string ServerOf(const char* address) {
  g_autoptr(GUri) uri = address ? g_uri_parse(address, G_URI_FLAGS_NONE, nullptr) : nullptr;
  if (uri == nullptr) return "";
  const char* host = g_uri_get_host(uri);
  if (host == nullptr || *host == '\0') return "";
  int port = g_uri_get_port(uri);
  if (port < 0) port = g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 ? 443 : 80;
  // Host names are the same in any case; the address may be written in capitals.
  g_autofree char* lower = g_ascii_strdown(host, -1);
  std::string name = lower;
  if (name.find(':') != std::string::npos) name = "[" + name + "]";  // an IPv6 address
  return name + ":" + std::to_string(port);
}

std::string FailureLine(const GError* error, const char* address) {
  const std::optional<Failure> failure = FailureOf(error);
  return failure ? Line(*failure, ServerOf(address), error) : "";
}

std::string NoAnswerLine(const char* address) { return NoAnswerLineFor(ServerOf(address)); }

std::string NoAnswerLineFor(const std::string& server) {
  return "未显示：服务器 " + server + " 无回应。";
}

}  // namespace veltrane
