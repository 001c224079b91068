// The program on a Linux phone: a Phosh session of the test's own (phoc headless at 360 × 720,
// phosh, squeekboard), the program started from the phone's app grid by a tap, and driven by
// taps alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "accessibility_client.hpp"
#include "launched_program.hpp"
#include "locale_environment.hpp"
#include "phosh_session.hpp"
#include "processes.hpp"
#include "program_messages.hpp"
#include "standin_service.hpp"
#include "text_size_expectations.hpp"

namespace veltrane::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kEntryName = "net.veltrane.Phone.desktop";

class PhoshSessionE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    session.emplace(std::vector<std::string>{VELTRANE_SOURCE_DIR, VELTRANE_BINARY_DIR},
                    LocaleEnvironment("zh_CN.UTF-8"));
    at.emplace(session->bus().address(), "");
  }

  void TearDown() override {
    program.reset();
    if (service) service->Stop();
  }

  void StartService(standin::Announcement announcement) {
    service =
        std::make_unique<standin::StandInService>(standin::Options{.announcement = announcement});
    service->SetLog({});
    service->Start(VELTRANE_TEST_PORT);
  }

  // The program as a package installs it: the executable by its entry's name on the session's
  // path (first, or the grid leaves out an entry whose program it cannot find), then the entry
  // and the icons.
  void Install() {
    std::filesystem::create_symlink(VELTRANE_IN_GNOME, session->program_folder() + "/veltrane-phone");
    std::filesystem::create_directories(session->home() + "/.local/share/icons");
    std::filesystem::copy(VELTRANE_SOURCE_DIR "/resources/icons/hicolor",
                          session->home() + "/.local/share/icons/hicolor",
                          std::filesystem::copy_options::recursive);
    std::filesystem::copy_file(VELTRANE_DESKTOP_ENTRY,
                               session->ApplicationsFolder() + "/" + kEntryName);
  }

  // The program's launcher in phosh's app grid, as phosh shows it by default (mobile-friendly
  // programs only), through phosh's own accessible tree.
  std::optional<AccessibleNode> Launcher() {
    for (const AccessibleNode& node : at->Tree(session->shell())) {
      if (node.role == "push button" && node.showing && node.extents &&
          node.name.rfind("Veltrane", 0) == 0) {
        return node;
      }
    }
    return std::nullopt;
  }

  // Installed, then tapped in the grid; returns once the program shows its start page.
  void LaunchFromTheGrid() {
    Install();
    std::optional<AccessibleNode> launcher;
    ASSERT_TRUE(PollUntil([&] { return (launcher = Launcher()).has_value(); }, 30s, 200ms))
        << "the program is not in the app grid";
    const auto& box = *launcher->extents;
    session->Tap(box.x + box.width / 2, box.y + box.height / 2);
    program.emplace(VELTRANE_IN_GNOME, 30s);
    ASSERT_TRUE(at->WaitForApplication(program->pid(), 30s)) << "the program never registered";
    ASSERT_TRUE(service->WaitForRequest("/announce", 20s));
  }

  std::optional<PhoshSession> session;
  std::optional<AccessibilityClient> at;
  std::unique_ptr<standin::StandInService> service;
  std::optional<LaunchedProgram> program;
};

TEST_F(PhoshSessionE2E, TheProgramIsInTheMobileAppGridAndStartsFromItsLauncher) {
  StartService(standin::Announcement::kWelcomeLine);
  ASSERT_NO_FATAL_FAILURE(LaunchFromTheGrid());
  EXPECT_TRUE(ClientAreaBox(at->Tree(program->pid())).has_value()) << "no window of the program's";
}

}  // namespace
}  // namespace veltrane::e2e
