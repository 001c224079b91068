#pragma once

// The machine's trust with one more authority, for this test process and what it starts from
// then on, and for nothing else on the machine: a bundle of the system's certificates and the
// authority, bind-mounted over the system's in the process's own mount namespace (see
// EnterPrivateNamespaces), and unmounted again at the end.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "desktop_driver.hpp"

namespace veltrane::e2e {

// What GnuTLS takes as the system's trust on Debian, and so glib-networking's default database
// in WebKit's network process. Each process reads it once, when it first checks a certificate:
// a program started after the mount trusts the authority.
inline constexpr const char* kSystemTrust = "/etc/ssl/certs/ca-certificates.crt";

inline std::string MissingSystemTrust() {
  return std::string("no ") + kSystemTrust +
         ": the https tests extend the system's trust there, where GnuTLS reads it on Debian "
         "(the package ca-certificates makes it)";
}

class SystemTrustWith {
 public:
  explicit SystemTrustWith(const std::string& authority) {
    if (!std::filesystem::is_regular_file(kSystemTrust))
      throw std::runtime_error(MissingSystemTrust());
    const std::string bundle = RunPath("trust-bundle.crt");
    std::ofstream(bundle) << ReadWholeFile(kSystemTrust) << "\n" << ReadWholeFile(authority);
    if (mount(bundle.c_str(), kSystemTrust, nullptr, MS_BIND, nullptr) != 0) {
      throw std::runtime_error(std::string("cannot mount a trust of the test's own over ") +
                               kSystemTrust + ": " + std::strerror(errno));
    }
  }
  ~SystemTrustWith() { umount2(kSystemTrust, MNT_DETACH); }
  SystemTrustWith(const SystemTrustWith&) = delete;
  SystemTrustWith& operator=(const SystemTrustWith&) = delete;
};

}  // namespace veltrane::e2e
