#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltrane {

// What may be sent from the strip, in both of the view's processes: the window's, which decides
// on navigations, and the web process's, which sees every request before it leaves.
//
// A press address is one on the service's origin whose path is the one that registrations and
// calls are built on, with any query, fragment or method. It carries the password, and a call
// rings two phones, so only one request may carry it: the load that the program itself asks for
// at a press (or asks for once more when a web process took it away unstarted). The program
// marks its own loads with a header that only it and the web process know, and that never
// leaves the machine. No subresource, frame, form, script, refresh or redirect may send a press
// address.
//
// Once a press has gone out, its reply holds the password and the numbers (in its address, its
// text, or both), and whatever its scripts read they can encode. So from then on the strip's
// pages reach the service alone: its origin, and the origin that the service's own redirects of
// the press's load end on. Every other request is refused before it leaves, whatever it
// carries, and with it the name lookup it would need. Before the first press the start page of
// another site loads what it holds as any page does.
//
// While a reply is shown again from the bytes that came (see answer/encoding_check.hpp) it is
// quiet: its scripts run again, and what they and its pictures ask for again of the network is
// refused, since its first showing asked for it already.
inline constexpr const char* kOwnLoadHeader = "X-Veltrane-Own-Load";

// An address's origin as a resolver and a server read it: the scheme in lower case (a
// WebSocket's as the HTTP of its handshake), the host in ASCII (an IDN in its xn-- form) in
// lower case without a trailing dot, and the port, the scheme's own where none is written.
struct Origin {
  std::string scheme;
  std::string host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};
// Nothing for an address that is not absolute or has no host.
std::optional<Origin> OriginOf(std::string_view address);
// The address as a server gets it, without its fragment.
std::string WithoutFragment(std::string_view address);

struct OutgoingRequest {
  std::string_view address;
  bool own_load = false;  // it carries the program's own mark
  // Where the redirect that it follows came from; empty for a request that follows none.
  std::string_view redirected_from = {};
  bool quiet = false;  // it comes from a reply that is shown again
};

class SendingRule {
 public:
  // `service_base_address` is the scheme and host (and port) of the service.
  explicit SendingRule(std::string_view service_base_address);

  bool IsPressAddress(std::string_view address) const;
  // Whether the request may leave. The press's own load and its redirects are taken note of:
  // from the press on, only the service is reached.
  bool MaySend(const OutgoingRequest& request);

  // A press goes out: the strip's pages reach the service alone from now on.
  void PressSent(std::string_view address);
  // Takes up where another process of the view left off: confined since a press, with the
  // press's load last at `press_load_at` (empty before any press).
  void Resume(std::string_view press_load_at);
  // Where the press's load is now, which its next redirect comes from; empty before any press.
  const std::string& press_load_at() const { return m_press_load_at; }

 private:
  bool Reaches(std::string_view address) const;
  // From the first press on.
  bool Confined() const { return !m_press_load_at.empty(); }

  std::optional<Origin> m_service;
  // Since the first press: the press's load and where its redirects end.
  std::string m_press_load_at;
  std::optional<Origin> m_redirected_to;
};

}  // namespace veltrane
