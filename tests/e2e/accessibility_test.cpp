// The built program through the real accessibility stack (AT-SPI on the test's own session
// bus), as a screen reader meets it: roles and names, the replies in the strip, the password
// field, and every action that a screen reader can invoke.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "accessibility_client.hpp"
#include "program_fixture.hpp"
#include "strip_text.hpp"

namespace veltrane::e2e {
namespace {

// AT-SPI calls a push button "button" from at-spi2-core 2.50 on.
bool IsButton(const std::string& role) { return role == "push button" || role == "button"; }

class AccessibilityE2E : public ProgramE2E {
 protected:
  // Before SetUp starts the stand-in's threads: the client sets the process's environment.
  AccessibilityE2E() : at(bus.address(), display.name()) {}

  void SetUp() override {
    ProgramE2E::SetUp();
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
  }

  std::string StripDescription() { return StripTextOf(at, program->pid()); }

  // The window's own nodes: the tree without what is inside the strip, which is the page's
  // own content (WebKit attaches it to the strip from GTK 4.10 on).
  std::vector<AccessibleNode> WindowNodes() {
    std::vector<AccessibleNode> tree = at.Tree(program->pid());
    const auto strip = StripIn(tree);
    if (strip == tree.end()) return tree;
    const int depth = strip->depth;
    auto inside = std::next(strip);
    const auto after = std::find_if(
        inside, tree.cend(), [depth](const AccessibleNode& node) { return node.depth <= depth; });
    tree.erase(inside, after);
    return tree;
  }

  // Waits until the strip's description holds the text; returns the description.
  std::string WaitForStripText(const std::string& text) {
    std::string description;
    PollUntil(
        [&] {
          description = StripDescription();
          return description.find(text) != std::string::npos;
        },
        15s, 100ms);
    return description;
  }

  // Presses the button through its accessible action, as a screen reader does.
  bool Press(const std::string& name) {
    return at.Invoke(program->pid(), "push button", name, "click") ||
           at.Invoke(program->pid(), "button", name, "click");
  }

  AccessibleNode Focused() {
    for (const auto& node : at.Tree(program->pid())) {
      if (node.focused) return node;
    }
    return {};
  }

  AccessibilityClient at;
};

TEST_F(AccessibilityE2E, EachControlHasItsRoleAndNameAndTheHiddenFieldsAreAbsent) {
  const std::vector<std::pair<std::string, std::string>> expected{
      {"text", "号码："},
      {"button", "刷新"},
      {"text", "你的电话："},
      {"button", "拨打"},
      {"text", "对方电话："},
      {"button", "退出"},
      {"password text", "注册密码："},
      {"label", "更多免费资源、绿色软件请登陆"},
      {"label", "Veltrane综合社区"}};
  const auto tree = WindowNodes();
  for (const auto& [role, name] : expected) {
    EXPECT_EQ(
        std::count_if(tree.begin(), tree.end(),
                      [&](const AccessibleNode& node) {
                        return (node.role == role || (role == "button" && IsButton(node.role))) &&
                               node.name == name;
                      }),
        1)
        << role << " '" << name << "'";
  }
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                          [](const AccessibleNode& node) {
                            return node.role == "text" || node.role == "password text" ||
                                   node.role == "entry";
                          }),
            4)
      << "only the four visible fields take text";
  EXPECT_NE(StripIn(tree), tree.end()) << "no strip named 状态";
  EXPECT_EQ(std::count_if(tree.begin(), tree.end(),
                          [](const AccessibleNode& node) { return node.name == "状态"; }),
            1)
      << "the strip's name is said once";
}

// The web page inside the strip is the service's own content; everything of ours is named. The
// group box and the frame around the strip are layout only, so that the strip's name is said
// once: fillers, or generic nodes, which screen readers pass over, whatever GTK names them.
TEST_F(AccessibilityE2E, EveryNodeOfTheWindowHasAMeaningfulName) {
  const auto tree = at.Tree(program->pid());
  for (const auto& node : tree) {
    std::printf("%*s[%s] '%s'\n", node.depth * 2, "", node.role.c_str(), node.name.c_str());
  }
  ASSERT_NE(StripIn(tree), tree.end()) << "no strip named 状态";
  for (const auto& node : WindowNodes()) {
    // Layout only, or (the status bar and its paragraph) a role that GTK 4.14 and later let
    // carry no name: what such a node holds is its text, which the Orca walk reads.
    if (node.role == "filler" || node.role == "generic" || node.role == "panel" ||
        node.role == "status bar" || node.role == "paragraph") {
      continue;
    }
    EXPECT_FALSE(node.name.empty()) << "a " << node.role << " has no name";
    for (const char* meaningless : {"VeltraneClipFrame", "Gtk", "WebKit"}) {
      EXPECT_NE(node.name.rfind(meaningless, 0), 0u) << node.role << " '" << node.name << "'";
    }
  }
}

// Closing the window and 退出 end the program, as they must; every other action is tried.
TEST_F(AccessibilityE2E, EveryActionCanBeInvokedAndTheProgramLivesOn) {
  const auto tree = at.Tree(program->pid());
  int invoked = 0;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    for (std::size_t a = 0; a < tree[i].actions.size(); ++a) {
      const std::string& action = tree[i].actions[a];
      if (action == "window.close" || (tree[i].name == "退出" && action == "click")) continue;
      std::printf("%s '%s': %s\n", tree[i].role.c_str(), tree[i].name.c_str(), action.c_str());
      at.InvokeAt(program->pid(), i, a);
      ++invoked;
      ASSERT_TRUE(PollUntil([&] { return at.Tree(program->pid()).size() > 1; }, 5s))
          << "the program stopped answering after " << action << " on '" << tree[i].name << "'";
      ASSERT_TRUE(program->Running()) << action << " on '" << tree[i].name << "' ended it";
    }
  }
  EXPECT_GE(invoked, 3);
  EXPECT_TRUE(Press("退出"));
  EXPECT_EQ(program->WaitForExit(10s), std::optional<int>(0));
}

TEST_F(AccessibilityE2E, TheStripsRepliesAndItsFailureNoticeAreReachable) {
  EXPECT_NE(WaitForStripText("欢迎使用").find("欢迎使用"), std::string::npos) << "start page";

  EventCounter described("object:property-change:accessible-description");
  EventCounter announced("object:announcement");
  ASSERT_TRUE(Press("刷新"));
  EXPECT_NE(WaitForStripText("注册成功").find("注册成功"), std::string::npos);
  // What a screen reader listens for: the description's change, and where GTK can announce
  // (4.14 and later), the announcement.
  EXPECT_GE(described.WaitFor(1, 5s), 1) << "no description-change event reached AT-SPI";
  std::printf("events after one reply: %d description changes, %d announcements\n",
              described.WaitFor(1, 0s), announced.WaitFor(1, 1s));

  ASSERT_TRUE(Press("拨打"));
  EXPECT_NE(WaitForStripText("呼叫失败").find("呼叫失败"), std::string::npos);

  service->Stop();
  ASSERT_TRUE(Press("拨打"));
  // The strip's own notice names the server that could not be reached.
  const std::string notice = "连不上服务器 127.0.0.1:" + std::to_string(VELTRANE_TEST_PORT);
  EXPECT_NE(WaitForStripText(notice).find(notice), std::string::npos)
      << "the failure's notice is not reachable: " << StripDescription();
  std::printf("failure notice: %s\n", StripDescription().c_str());
}

// A blind user's whole task: register, hear the password, type it with both numbers, call, and
// hear the answer.
TEST_F(AccessibilityE2E, ABlindUserRegistersAndCalls) {
  program->Key("Tab");
  ASSERT_TRUE(PollUntil([&] { return Focused().name == "刷新"; }, 5s)) << Focused().name;
  ASSERT_TRUE(Press(Focused().name));

  std::smatch password;
  const std::string registered = WaitForStripText("密码：");
  ASSERT_TRUE(std::regex_search(registered, password, std::regex("密码：([0-9]+)"))) << registered;

  program->Key("Tab");
  program->Type("13800138000");
  program->Key("Tab");
  program->Type("02088886666");
  program->Key("Tab");
  ASSERT_TRUE(PollUntil([&] { return Focused().role == "password text"; }, 5s)) << Focused().role;
  EventCounter inserted("object:text-changed:insert");
  program->Type(password[1]);
  // Keys are taken in order: once the focus has left the field, what was typed into it is in.
  program->Key("Tab");
  ASSERT_TRUE(PollUntil([&] { return Focused().role != "password text"; }, 5s));
  // What a screen reader reads of the password field, and what it is told as each key lands:
  // the mask, never the characters.
  const std::string mask(password[1].length(), '*');
  EXPECT_EQ(at.TextOf(program->pid(), "password text", "注册密码："), mask);
  inserted.WaitFor(static_cast<int>(password[1].length()), 5s);
  std::string told;
  for (const std::string& text : inserted.Texts()) told += text;
  EXPECT_EQ(told, mask) << "the typed characters reached assistive technology";

  ASSERT_TRUE(Press("拨打"));
  const std::string answer = WaitForStripText("正在回拨");
  EXPECT_NE(answer.find("正在回拨 13800138000 和 02088886666"), std::string::npos) << answer;
}

}  // namespace
}  // namespace veltrane::e2e
