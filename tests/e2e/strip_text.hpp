#pragma once

#include <sys/types.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "accessibility_client.hpp"

namespace veltrane::e2e {

// The strip in the program's accessible tree: the one node named by its group box's caption.
inline std::vector<AccessibleNode>::const_iterator StripIn(const std::vector<AccessibleNode>& tree) {
  return std::find_if(tree.begin(), tree.end(),
                      [](const AccessibleNode& node) { return node.name == "状态"; });
}

// What a screen reader reads of the strip: its node's description, which carries the text of
// the page it shows.
inline std::string StripTextOf(const AccessibilityClient& at, pid_t program) {
  const std::vector<AccessibleNode> tree = at.Tree(program);
  const auto strip = StripIn(tree);
  return strip == tree.end() ? "" : strip->description;
}

// Whether the page's accessible is in the window's, below the strip. GTK takes it in by a call to
// the web process, from GTK 4.10 on; a web process killed while that call waits leaves GTK
// warning that it never answered, whatever the program does. A crash comes to a page in use.
inline bool PageAccessibleIsIn(const AccessibilityClient& at, pid_t program) {
  const std::vector<AccessibleNode> tree = at.Tree(program);
  const auto strip = StripIn(tree);
  return strip != tree.end() && std::next(strip) != tree.end() &&
         std::next(strip)->depth > strip->depth;
}

}  // namespace veltrane::e2e
