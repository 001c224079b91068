#pragma once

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
// address; other pages of the service, and pages elsewhere, may be sent as before.
//
// While a reply is shown again from the bytes that came (see answer/encoding_check.hpp) it is
// quiet: its scripts run again, and what they and its pictures ask for again of the network is
// refused, since its first showing asked for it already.
inline constexpr const char* kOwnLoadHeader = "X-Veltrane-Own-Load";

struct OutgoingRequest {
  std::string_view address;
  bool own_load = false;  // it carries the program's own mark
  bool redirect = false;  // it follows a redirect
  bool quiet = false;     // it comes from a reply that is shown again
};

class SendingRule {
 public:
  // `service_base_address` is the scheme and host (and port) of the service.
  explicit SendingRule(std::string_view service_base_address);

  bool IsPressAddress(std::string_view address) const;
  bool MaySend(const OutgoingRequest& request) const;

 private:
  std::string m_scheme;  // http or https
  std::string m_host;    // lower case, without a trailing dot
  int m_port = -1;
};

}  // namespace veltrane
