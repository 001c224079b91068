#pragma once

#include <string>

namespace veltrane::e2e {

// An IPv4 address of a host of its own on `lo`, beside 127.0.0.1, in the network namespace this
// process entered (where it holds CAP_NET_ADMIN); gone again when this ends. Throws with the
// kernel's reason, or if the address is there already.
class LoopbackAddress {
 public:
  // `label` names the alias the address sits on ("lo:1").
  LoopbackAddress(const std::string& address, const std::string& label);
  ~LoopbackAddress();
  LoopbackAddress(const LoopbackAddress&) = delete;
  LoopbackAddress& operator=(const LoopbackAddress&) = delete;

 private:
  std::string m_label;
};

}  // namespace veltrane::e2e
