#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::e2e {

// The test's own name service, in the namespaces the test process entered: `lo` gets
// 10.77.0.1/32 beside 127.0.0.1 (with loopback alone, AI_ADDRCONFIG asks no server at all), a
// DNS server of its own listens on 10.77.0.1:53 (UDP and TCP) and answers every question
// NXDOMAIN unless `names` gives the name an address, and /etc/resolv.conf, /etc/hosts and
// /etc/nsswitch.conf are bind-mounted over with files of its own: resolv.conf names only
// 10.77.0.1 (short timeout, one attempt); hosts holds localhost's lines and `hosts`;
// nsswitch.conf is the system's with its hosts line made "hosts: files dns" (so neither mdns
// nor systemd-resolved answer around it, and a name service cache of the machine's is covered
// too). Everything the machine had is back when it ends. One at a time in a process.
//
// Throws with a clear reason if a file it covers is missing (it creates nothing on the disk),
// if the kernel refuses, or if an entry below is not a name and an address.
class OwnResolver {
 public:
  // `hosts`: name → address (IPv4 or IPv6) lines for /etc/hosts; `names`: name → IPv4 answers
  // of the DNS server. Names are matched without regard to case.
  explicit OwnResolver(std::map<std::string, std::string> hosts = {},
                       std::map<std::string, std::string> names = {});
  ~OwnResolver();
  // Not copied. Declared on a non-const reference, so that OwnResolver({{"a.test", "10.0.0.1"},
  // {"b.test", "10.0.0.2"}}) reads as hosts alone, not as a copy of one built from two maps.
  OwnResolver(OwnResolver&) = delete;
  OwnResolver& operator=(const OwnResolver&) = delete;

  // Every name the DNS server was asked, in order, lower case, without the trailing dot (each
  // query once: an A and an AAAA query give two entries; a search domain that the C library
  // takes from a dotted host name gives another).
  std::vector<std::string> NamesAsked() const;

  static constexpr const char* kServerAddress = "10.77.0.1";

 private:
  struct Parts;
  std::unique_ptr<Parts> m_parts;
};

}  // namespace veltrane::e2e
