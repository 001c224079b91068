#pragma once

// GLib's warnings and criticals of the program's own process, each a failure of the test that
// ran it. GLib writes them as "(name:pid): Domain-WARNING **: time: text", or "Domain-CRITICAL",
// on a line of their own, the name being the program's (its application id). The web processes
// write to the same output under names of their own: what the engine says there is WebKit's.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace veltrane::e2e {

inline std::string GLibWarningsIn(const std::string& output) {
  static const std::regex kMessage(
      R"(^\(net\.veltrane\.Phone:[0-9]+\): [A-Za-z0-9_.-]+-(WARNING|CRITICAL|ERROR) \*\*)");
  std::istringstream lines(output);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, kMessage)) found += line + "\n";
  }
  return found;
}

inline void ExpectNoGLibWarnings(const std::string& output) {
  EXPECT_EQ(GLibWarningsIn(output), "") << "GLib's messages in the program's output";
}

}  // namespace veltrane::e2e
