#pragma once

// The fixture of the tests of replies as services write them: the program in a locale, a
// screen reader's view of it, and presses that wait for the request they send.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "accessibility_client.hpp"
#include "locale_environment.hpp"
#include "program_fixture.hpp"
#include "strip_text.hpp"

namespace veltrane::e2e {

class ReplyE2E : public ProgramE2E {
 protected:
  ReplyE2E() : at(bus.address(), display.name()) {}

  void StartIn(const char* locale) {
    StartWith(Announcement::kWelcomeLine, VELTRANE_UNDER_TEST, LocaleEnvironment(locale));
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
    ASSERT_TRUE(StripShows(kAnnouncement));
  }

  // Presses the button and waits until the service has had the press's request.
  void PressAndWaitForItsRequest(Point button) {
    const std::size_t before = PhoneRequests().size();
    program->Click(button.x, button.y);
    ASSERT_TRUE(service->WaitForRequest("/phone/", 10s, nullptr, before)) << "nothing was sent";
  }

  // Waits until a screen reader reads the strip as `reads` wants; returns what it read last.
  std::string StripTextOnceIt(const std::function<bool(const std::string&)>& reads,
                              std::chrono::milliseconds timeout = 15s) {
    std::string text;
    PollUntil([&] { return reads(text = StripTextOf(at, program->pid())); }, timeout);
    return text;
  }
  std::string StripTextOnceItIs(const std::string& expected,
                                std::chrono::milliseconds timeout = 15s) {
    return StripTextOnceIt([&](const std::string& text) { return text == expected; }, timeout);
  }

  int RequestsFor(const std::string& path) {
    const auto requests = service->Requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [&](const auto& r) {
      return r.target.rfind(path, 0) == 0;
    }));
  }

  AccessibilityClient at;
};

}  // namespace veltrane::e2e
