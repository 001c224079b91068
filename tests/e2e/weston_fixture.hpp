#pragma once

// The fixture of the tests that run the built program natively on Wayland: a headless Weston,
// a session bus and an AT-SPI client of the test's own, the stand-in, and GSettings read from a
// keyfile of the test's own, as GLib's keyfile backend reads it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "program_messages.hpp"
#include "accessibility_client.hpp"
#include "desktop_driver.hpp"
#include "standin_service.hpp"

namespace veltrane::e2e {

template <typename Param>
class WestonE2E : public ::testing::TestWithParam<Param> {
 protected:
  // Before SetUp starts the stand-in's threads: the client sets the process's environment.
  WestonE2E() : bus(""), at(bus.address(), "") {}

  void TearDown() override {
    if (program) ExpectNoProgramMessages(program->Output());
    program.reset();
    if (service) service->Stop();
  }

  // Weston, the stand-in, and the program on Weston, once it has registered with AT-SPI.
  void StartOnWeston(standin::Options options, int output_scale = 1) {
    using namespace std::chrono_literals;
    compositor.emplace(bus.runtime_directory(), output_scale);
    service = std::make_unique<standin::StandInService>(options);
    service->SetLog({});
    service->Start(VELTRANE_TEST_PORT);
    auto environment = bus.Environment();
    environment["GSETTINGS_BACKEND"] = "keyfile";
    environment["XDG_CONFIG_HOME"] = config_home;
    program = std::make_unique<ProgramUnderTest>(VELTRANE_UNDER_TEST,
                                                 WaylandSocket{compositor->socket()}, environment);
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 30s))
        << "the program never registered: " << program->Output();
  }

  // The settings as GNOME Settings or Tweaks leave them: GLib's keyfile backend sees the file
  // replaced.
  void WriteKeyfile(const std::string& contents) {
    const std::string folder = config_home + "/glib-2.0/settings";
    std::filesystem::create_directories(folder);
    {
      std::ofstream keyfile(folder + "/keyfile.new", std::ios::trunc);
      keyfile << contents;
    }
    std::filesystem::rename(folder + "/keyfile.new", folder + "/keyfile");
  }

  std::string config_home = RunPath("config-" + std::to_string(std::rand()));
  SessionBus bus;
  AccessibilityClient at;
  std::optional<WaylandCompositor> compositor;
  std::unique_ptr<standin::StandInService> service;
  std::unique_ptr<ProgramUnderTest> program;
};

}  // namespace veltrane::e2e
