// Every way the program ends, at rest and in the middle of what can go wrong: 退出 and the
// window's close button (WM_DELETE_WINDOW), with the start page shown, during a load that
// hangs, after a load that the service refused, and after the web process was lost. Each ends
// with status 0 and without one GLib message of the program's own.

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "program_messages.hpp"
#include "program_fixture.hpp"
#include "strip_text.hpp"

namespace veltrane::e2e {
namespace {

enum class Exit { kQuitButton, kCloseButton };
enum class During { kRest, kHungLoad, kRefusedLoad, kLostWebProcess };

struct ExitCase {
  const char* name;
  Exit exit;
  During during;
};
void PrintTo(const ExitCase& row, std::ostream* out) { *out << row.name; }

class ExitE2E : public ProgramE2E, public ::testing::WithParamInterface<ExitCase> {
 protected:
  // Before SetUp starts the stand-in's threads: the client sets the process's environment.
  ExitE2E() : at(bus.address(), display.name()) {}

  void Bring(During during) {
    switch (during) {
      case During::kRest:
        return;
      case During::kHungLoad:
        service->SetPhoneBehaviour(PhoneBehaviour::kHang);
        program->Click(kCommand2.x, kCommand2.y);
        ASSERT_TRUE(service->WaitForRequest("/phone/", 10s)) << "the press sent nothing";
        return;
      case During::kRefusedLoad:
        service->Stop();
        program->Click(kCommand2.x, kCommand2.y);
        ASSERT_TRUE(StripLoses(kAnnouncement)) << "the refused load never showed";
        return;
      case During::kLostWebProcess: {
#if VELTRANE_PAGE_ACCESSIBLE_IN_THE_WINDOW
        ASSERT_TRUE(PollUntil([&] { return PageAccessibleIsIn(at, program->pid()); }, 30s, 100ms))
            << "the page's accessible never came into the window's";
#endif
        std::vector<pid_t> web;
        for (const pid_t pid : program->Descendants()) {
          if (ProcessName(pid).rfind("WebKitWebProces", 0) == 0) web.push_back(pid);
        }
        ASSERT_FALSE(web.empty()) << "no web process";
        for (const pid_t pid : web) kill(pid, SIGKILL);
        ASSERT_TRUE(WaitUntilGone(web, 10s));
        return;
      }
    }
  }

  AccessibilityClient at;
};

TEST_P(ExitE2E, EndsWithStatusZeroAndNoGLibMessage) {
  Bring(GetParam().during);
  if (HasFatalFailure()) return;
  if (GetParam().exit == Exit::kQuitButton) {
    program->Click(kCommand3.x, kCommand3.y);
  } else {
    program->CloseFromTitleBar();
  }
  EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0)) << program->Output();
  EXPECT_EQ(ProgramMessagesIn(program->Output()), "") << "GLib's messages at the end";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ExitE2E,
    ::testing::Values(ExitCase{"QuitAtRest", Exit::kQuitButton, During::kRest},
                      ExitCase{"CloseAtRest", Exit::kCloseButton, During::kRest},
                      ExitCase{"QuitDuringAHungLoad", Exit::kQuitButton, During::kHungLoad},
                      ExitCase{"CloseDuringAHungLoad", Exit::kCloseButton, During::kHungLoad},
                      ExitCase{"QuitAfterARefusedLoad", Exit::kQuitButton, During::kRefusedLoad},
                      ExitCase{"CloseAfterARefusedLoad", Exit::kCloseButton, During::kRefusedLoad},
                      ExitCase{"QuitAfterTheWebProcessWasLost", Exit::kQuitButton,
                               During::kLostWebProcess},
                      ExitCase{"CloseAfterTheWebProcessWasLost", Exit::kCloseButton,
                               During::kLostWebProcess}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
