#include "status/guard/sending_rule.hpp"

#include <glib.h>

#include <vector>

namespace veltrane {

namespace {

// The path that registrations and calls are built on, as a list of segments.
constexpr std::string_view kPressPath = "phone";

int DefaultPort(const std::string& scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return -1;
}

std::string Lower(const char* text) {
  g_autofree char* lower = g_ascii_strdown(text, -1);
  return lower;
}

// A WebSocket's handshake is an ordinary request to the same server.
std::string AsHttpScheme(const std::string& scheme) {
  if (scheme == "ws") return "http";
  if (scheme == "wss") return "https";
  return scheme;
}

// Parses the address; false for one that is not absolute.
bool Parse(std::string_view address, Origin* origin, std::string* path) {
  const std::string whole(address);
  // Relaxed: a broken escape in a query does not keep a server from reading the rest.
  constexpr auto kFlags = static_cast<GUriFlags>(G_URI_FLAGS_ENCODED | G_URI_FLAGS_PARSE_RELAXED);
  g_autoptr(GUri) uri = g_uri_parse(whole.c_str(), kFlags, nullptr);
  if (uri == nullptr) return false;
  if (g_uri_get_host(uri) == nullptr) return false;
  origin->scheme = AsHttpScheme(Lower(g_uri_get_scheme(uri)));
  // GUri gives an IDN's xn-- form already; this also takes one written in capitals.
  g_autofree char* ascii = g_hostname_to_ascii(g_uri_get_host(uri));
  if (ascii == nullptr) return false;
  origin->host = Lower(ascii);
  while (!origin->host.empty() && origin->host.back() == '.') origin->host.pop_back();
  if (origin->host.empty()) return false;
  origin->port = g_uri_get_port(uri) > 0 ? g_uri_get_port(uri) : DefaultPort(origin->scheme);
  *path = g_uri_get_path(uri);
  return true;
}

// The path's segments as a server reads them: escapes decoded, empty and "." segments dropped,
// ".." taken back. Nothing when it cannot be decoded, which a server may still take its own way.
bool Segments(const std::string& path, std::vector<std::string>* segments) {
  g_autofree char* decoded = g_uri_unescape_string(path.c_str(), nullptr);
  if (decoded == nullptr) return false;
  std::string segment;
  const std::string text = std::string(decoded) + "/";
  for (const char c : text) {
    if (c != '/' && c != '\\') {
      segment += c;
      continue;
    }
    if (segment == "..") {
      if (!segments->empty()) segments->pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments->push_back(segment);
    }
    segment.clear();
  }
  return true;
}

// Whether the address leaves the machine: what a page shown again may not ask for.
bool GoesToNetwork(std::string_view address) {
  for (const std::string_view local : {"about:", "data:", "blob:"}) {
    if (address.size() >= local.size() &&
        g_ascii_strncasecmp(address.data(), local.data(), local.size()) == 0) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string WithoutFragment(std::string_view address) {
  return std::string(address.substr(0, address.find('#')));
}

std::optional<Origin> OriginOf(std::string_view address) {
  Origin origin;
  std::string path;
  if (!Parse(address, &origin, &path)) return std::nullopt;
  return origin;
}

SendingRule::SendingRule(std::string_view service_base_address)
    : m_service(OriginOf(service_base_address)) {}

bool SendingRule::IsPressAddress(std::string_view address) const {
  Origin origin;
  std::string path;
  if (!m_service || !Parse(address, &origin, &path) || origin != *m_service) return false;
  std::vector<std::string> segments;
  if (!Segments(path, &segments)) return true;
  return segments.size() == 1 && g_ascii_strcasecmp(segments[0].c_str(), kPressPath.data()) == 0;
}

bool SendingRule::MaySend(const OutgoingRequest& request) {
  if (request.quiet && GoesToNetwork(request.address)) return false;
  const bool redirect = !request.redirected_from.empty();
  if (IsPressAddress(request.address)) {
    if (!request.own_load || redirect) return false;
    PressSent(request.address);
    return true;
  }
  if (request.own_load && !redirect) return true;
  // The service's own redirect of the press's load: where it ends is the service's too.
  if (redirect && Confined() && WithoutFragment(request.redirected_from) == m_press_load_at) {
    const std::optional<Origin> to = OriginOf(request.address);
    if (!to || (to->scheme != "http" && to->scheme != "https")) return false;
    m_press_load_at = WithoutFragment(request.address);
    m_redirected_to = to;
    return true;
  }
  return Reaches(request.address);
}

void SendingRule::PressSent(std::string_view address) {
  m_press_load_at = WithoutFragment(address);
  m_redirected_to.reset();
}

void SendingRule::Resume(std::string_view press_load_at) {
  m_press_load_at = WithoutFragment(press_load_at);
  m_redirected_to = Confined() ? OriginOf(press_load_at) : std::nullopt;
}

bool SendingRule::Reaches(std::string_view address) const {
  if (!Confined() || !GoesToNetwork(address)) return true;
  const std::optional<Origin> origin = OriginOf(address);
  if (!origin) return false;
  return (m_service && *origin == *m_service) || (m_redirected_to && *origin == *m_redirected_to);
}

}  // namespace veltrane
