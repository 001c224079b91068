#pragma once

#include <sys/types.h>

#include <string>

#include "accessibility_client.hpp"

namespace veltrane::e2e {

// What a screen reader reads of the strip: the description of the one node named by its group
// box's caption, which carries the text of the page it shows.
inline std::string StripTextOf(const AccessibilityClient& at, pid_t program) {
  for (const AccessibleNode& node : at.Tree(program)) {
    if (node.name == "状态") return node.description;
  }
  return "";
}

}  // namespace veltrane::e2e
