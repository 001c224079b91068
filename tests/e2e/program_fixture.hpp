#pragma once

// The fixture of the end-to-end tests: the stand-in service on the tests' port, and the built
// program on a display and a session bus of its own, as in a desktop session.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "program_messages.hpp"
#include "desktop_driver.hpp"
#include "standin_pages.hpp"
#include "standin_service.hpp"

namespace veltrane::e2e {

using namespace std::chrono_literals;
using standin::Announcement;
using standin::PhoneBehaviour;
using standin::StandInService;

inline const Rgb kAnnouncement = RgbFromHex(standin::ToneColour(standin::Tone::kAnnouncement));
inline const Rgb kRegistered = RgbFromHex(standin::ToneColour(standin::Tone::kRegistered));
inline const Rgb kRinging = RgbFromHex(standin::ToneColour(standin::Tone::kRinging));
inline const Rgb kRefused = RgbFromHex(standin::ToneColour(standin::Tone::kRefused));

class ProgramE2E : public ::testing::Test {
 public:
  ProgramE2E() = default;
  // On an X screen of that size ("360x720x24": a phone's).
  explicit ProgramE2E(const std::string& screen) : display(screen) {}
  // Where the stand-in browser records each start.
  static std::string BrowserLog() { return RunDirectory() + "/browser-starts.log"; }

 protected:
  void StartWith(Announcement announcement, const std::string& executable = VELTRANE_UNDER_TEST,
                 const std::map<std::string, std::string>& environment = {}) {
    service = std::make_unique<StandInService>(standin::Options{.announcement = announcement});
    service->SetLog({});
    service->Start(VELTRANE_TEST_PORT);
    auto session = environment;
    session.merge(bus.Environment());
    session.emplace("VELTRANE_TEST_BROWSER_LOG", BrowserLog());
    program = std::make_unique<ProgramUnderTest>(executable, display.name(), session);
    try {
      program->WaitForWindow();
    } catch (const std::runtime_error& error) {
      throw std::runtime_error(error.what() + ("\n" + display.State()));
    }
    ASSERT_TRUE(service->WaitForRequest("/announce", 20s)) << program->Output();
  }
  void SetUp() override { StartWith(Announcement::kWelcomeLine); }
  void TearDown() override {
    if (program) ExpectNoProgramMessages(program->Output());
    program.reset();
    if (service) service->Stop();
  }

  // How many pixels of the strip have the colour now.
  int StripPixelsOf(Rgb colour) {
    return program->Shoot("strip").Count(kStripLeft, kStripTop, kStripRight, kStripBottom, colour,
                                         40);
  }

  // Waits until the strip shows at least a few pixels of the colour.
  bool StripShows(Rgb colour, std::chrono::milliseconds timeout = 15s, int at_least = 20) {
    return PollUntil([&] { return StripPixelsOf(colour) >= at_least; }, timeout, 200ms);
  }

  // Waits until no pixel of the strip has the colour any more.
  bool StripLoses(Rgb colour, std::chrono::milliseconds timeout = 15s) {
    return PollUntil([&] { return StripPixelsOf(colour) == 0; }, timeout, 200ms);
  }

  std::vector<std::string> PhoneRequests() {
    std::vector<std::string> targets;
    for (const auto& request : service->Requests()) {
      if (request.target.rfind("/phone/", 0) == 0) targets.push_back(request.target);
    }
    return targets;
  }

  void TypeInto(Point field, const std::string& text) {
    program->Click(field.x, field.y);
    program->Type(text);
  }

  VirtualDisplay display;
  SessionBus bus{display.name()};
  std::unique_ptr<StandInService> service;
  std::unique_ptr<ProgramUnderTest> program;
};

}  // namespace veltrane::e2e
