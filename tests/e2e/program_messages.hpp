#pragma once

// What the program's own process must never write: GLib's warnings and criticals, and a
// sanitizer's report, each a failure of the test that ran it. GLib writes a message as
// "(name:pid): Domain-WARNING **: time: text", or "Domain-CRITICAL", on a line of its own, the
// name being the program's (its application id). The web processes write to the same output
// under names of their own: what the engine says there is WebKit's. Only the program is built
// with the sanitizers, so their reports are its own.

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace veltrane::e2e {

inline std::string ProgramMessagesIn(const std::string& output) {
  static const std::regex kMessage(
      R"(^\(net\.veltrane\.Phone:[0-9]+\): [A-Za-z0-9_.-]+-(WARNING|CRITICAL|ERROR) \*\*)"
      R"(|ERROR: AddressSanitizer|runtime error: |SUMMARY: UndefinedBehaviorSanitizer)");
  // GTK's own, and only this: GTK 4.24 on X11 says it as a popover opens, here when AT-SPI opens
  // a text field's context menu or its emoji chooser, popovers that GTK makes itself. A bare
  // GTK program whose one GtkEntry opens its context menu says it too, with a window manager or
  // without, with GL or without.
  static const std::regex kGtks(R"(gdk_frame_timings_submitted\(\) called on submitted frame)");
  std::istringstream lines(output);
  std::string found;
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, kMessage) && !std::regex_search(line, kGtks)) found += line + "\n";
  }
  return found;
}

inline void ExpectNoProgramMessages(const std::string& output) {
  EXPECT_EQ(ProgramMessagesIn(output), "") << "GLib's messages or a sanitizer's report";
}

}  // namespace veltrane::e2e
