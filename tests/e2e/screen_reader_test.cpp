// The built program with Orca, the screen reader itself, driven by real keys: what a blind user
// hears while registering, typing the password and calling, and when the service is down, at the
// standard text size and at a large one (many who use a screen reader keep some sight). What
// Orca speaks is read from its debug log. The accessible tree as such is covered by the
// accessibility tests.

#include "screen_reader.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>

#include "password_speech.hpp"
#include "program_fixture.hpp"
#include "resend_replies.hpp"
#include "styled_replies.hpp"

namespace veltrane::e2e {
namespace {

// The desktop's text DPI.
class ScreenReaderE2E : public ProgramE2E, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    if (GetParam() != 96) settings.emplace(display.name(), GetParam());
    reader = std::make_unique<ScreenReader>(display.name(), bus, VELTRANE_ORCA_LAUNCHER);
    ProgramE2E::SetUp();
  }
  void TearDown() override {
    ProgramE2E::TearDown();
    reader.reset();
  }

  // Once Orca has handled all it was told before, presses the keys and waits until Orca
  // speaks the text after them; returns what it spoke.
  std::string KeyAndHear(const std::string& keys, const std::string& text) {
    EXPECT_TRUE(reader->WaitUntilCaughtUp(20s)) << "Orca never caught up before " << keys;
    const std::size_t from = reader->Spoken().size();
    program->Key(keys);
    const int at = reader->WaitToSpeak(text, 20s, from);
    return at < 0 ? "" : reader->Spoken()[at];
  }

  // The first Tab takes the focus to 刷新.
  std::string TabToTheFirstButton() { return KeyAndHear("Tab", "刷新"); }

  // Presses 刷新 and returns the password in the reply that Orca speaks while the focus stays
  // on the button; empty where Orca did not speak it.
  std::string RegisterAndHearThePassword() {
    if (TabToTheFirstButton().empty()) return "";
    const std::string registered = KeyAndHear("space", "注册成功");
    std::smatch password;
    if (!std::regex_search(registered, password, std::regex("密码：([0-9]+)"))) return "";
    return password[1].str();
  }

  std::string SpokenSince(std::size_t from) {
    std::string all;
    const auto spoken = reader->Spoken();
    for (std::size_t i = from; i < spoken.size(); ++i) all += "'" + spoken[i] + "' ";
    return all;
  }

  std::optional<XSettingsDaemon> settings;
  std::unique_ptr<ScreenReader> reader;
};

TEST_P(ScreenReaderE2E, ABlindUserHearsEveryReplyAndNeverThePassword) {
  const std::string password = RegisterAndHearThePassword();
  ASSERT_NE(password, "") << SpokenSince(0);

  program->Key("Tab");
  program->Type("13900000001");
  program->Key("Tab");
  program->Type("13800000002");
  ASSERT_NE(KeyAndHear("Tab", "注册密码"), "") << SpokenSince(0);
  const std::size_t typing = reader->Spoken().size();
  program->Type(password);
  ASSERT_NE(KeyAndHear("Tab", "拨打"), "");
  ASSERT_NE(KeyAndHear("shift+Tab", "注册密码"), "");
  ASSERT_NE(KeyAndHear("KP_Enter", "注册密码"), "") << "Where Am I said nothing of the field";
  // Neither the typing, the way back into the field nor Where Am I speaks it, whole or as the
  // echo of a key.
  ExpectThePasswordNeverSpoken(reader->Spoken(), typing, password);
  std::printf("while the password was typed and read back: %s\n", SpokenSince(typing).c_str());

  ASSERT_NE(KeyAndHear("Tab", "拨打"), "");
  EXPECT_NE(KeyAndHear("space", "正在回拨 13900000001 和 13800000002"), "")
      << "the call's answer was not spoken: " << SpokenSince(typing);

  service->Stop();
  const std::string notice = KeyAndHear("space", "连不上服务器 127.0.0.1");
  EXPECT_NE(notice, "") << "the failure's notice was not spoken: " << SpokenSince(typing);
  std::printf("the service down: '%s'\n", notice.c_str());

  // Orca's "read status bar", Insert+KP_Enter twice, reads what the strip shows now. GTK 4.8
  // never marks a status bar as showing, so Orca finds none there.
  if (reader->HasItsModifierKey()) {
    const std::size_t before_status_bar = reader->Spoken().size();
    program->Key("Insert+KP_Enter Insert+KP_Enter");
#if VELTRANE_STATUS_BAR_FOUND
    const int status_bar = reader->WaitToSpeak("status bar", 20s, before_status_bar);
    ASSERT_NE(status_bar, -1) << SpokenSince(before_status_bar);
    EXPECT_NE(reader->WaitToSpeak("127.0.0.1", 10s, status_bar), -1)
        << "read status bar did not read the strip: " << SpokenSince(before_status_bar);
#else
    EXPECT_NE(reader->WaitToSpeak("Status bar not found", 20s, before_status_bar), -1)
        << SpokenSince(before_status_bar);
#endif
    std::printf("read status bar: %s\n", SpokenSince(before_status_bar).c_str());
  } else {
    std::printf("read status bar not tried: Orca could not grab Insert on this display\n");
  }

  // The strip, when it takes the focus for the first time, is named once (not the group box,
  // the frame and the strip in turn) and its reply is spoken once. Moving on to the next
  // button, 退出, closes the visit: whatever the strip said, it said before that.
  const std::size_t before_strip = reader->Spoken().size();
  ASSERT_NE(KeyAndHear("Tab", "状态"), "") << SpokenSince(before_strip);
  EXPECT_NE(reader->WaitToSpeak("127.0.0.1", 10s, before_strip), -1)
      << "the strip's reply was not spoken: " << SpokenSince(before_strip);
  const std::string visit = SpokenSince(before_strip);
  ASSERT_NE(KeyAndHear("Tab", "退出"), "") << SpokenSince(before_strip);
  int named = 0;
  int replies = 0;
  const auto heard = reader->Spoken();
  for (std::size_t i = before_strip; i < heard.size(); ++i) {
    if (heard[i].find("状态") != std::string::npos) ++named;
    if (heard[i].find("127.0.0.1") != std::string::npos) ++replies;
  }
  EXPECT_EQ(named, 1) << SpokenSince(before_strip);
  EXPECT_EQ(replies, 1) << SpokenSince(before_strip);
  std::printf("the strip taking the focus: %s\n", visit.c_str());
}

// At a user's pace, a key every 300 ms, Orca judges each key on its own as it comes, the first
// as much as the rest; no window manager has activated the window for it.
TEST_P(ScreenReaderE2E, APasswordTypedAtAUsersPaceIsNeverSpoken) {
  const std::string password = RegisterAndHearThePassword();
  ASSERT_NE(password, "") << SpokenSince(0);
  program->Key("Tab Tab");
  ASSERT_NE(KeyAndHear("Tab", "注册密码"), "") << SpokenSince(0);
  const std::size_t typing = reader->Spoken().size();
  program->Type(password, 300);
  // Orca takes keys in order: once it names the next button, it has judged every digit.
  ASSERT_NE(KeyAndHear("Tab", "拨打"), "") << SpokenSince(typing);
  ExpectThePasswordNeverSpoken(reader->Spoken(), typing, password);
}

// Replies as such services write them: GBK with no label, a message given by alert(), and a
// frameset whose frame holds another page of the service. Each is spoken once as it comes, in Chinese, with the focus left on 拨打. Where Am I asks where the
// focus is once both have come: pressed between them, Orca 43 spoke the window's whole path at
// the next press and not its reply.
TEST_P(ScreenReaderE2E, RepliesInGbkInAlertsAndInFramesAreSpokenWithTheFocusLeftOnTheButton) {
  ASSERT_NE(TabToTheFirstButton(), "") << SpokenSince(0);
  program->Key("Tab Tab Tab");
  ASSERT_NE(KeyAndHear("Tab", "拨打"), "") << SpokenSince(0);
  const auto times_spoken = [&](const std::string& text, std::size_t from, std::size_t to) {
    const auto heard = reader->Spoken();
    return std::count_if(heard.begin() + from, heard.begin() + to, [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  // The stand-in's unlabelled GBK reply and its alert, the first row of each table, and its
  // frameset.
  const auto frameset = std::find_if(
      standin::ResendCases().begin(), standin::ResendCases().end(),
      [](const standin::ResendCase& row) { return std::string(row.name) == "FramesetOfAnotherPage"; });
  ASSERT_NE(frameset, standin::ResendCases().end());
  const std::tuple<PhoneBehaviour, std::string, std::string> replies[] = {
      {PhoneBehaviour::kStyled, standin::EncodingCases()[0].name, standin::EncodingCases()[0].shown},
      {PhoneBehaviour::kStyled, standin::ScriptCases()[0].name, standin::ScriptCases()[0].shown},
      {PhoneBehaviour::kResend, frameset->name, frameset->shown}};
  std::size_t from[std::size(replies) + 1];
  for (std::size_t i = 0; i < std::size(replies); ++i) {
    const auto& [behaviour, name, line] = replies[i];
    service->SetPhoneBehaviour(behaviour, name);
    from[i] = reader->Spoken().size();
    EXPECT_NE(KeyAndHear("space", line), "") << name << " was not spoken: " << SpokenSince(from[i]);
  }
  from[std::size(replies)] = reader->Spoken().size();
  EXPECT_NE(KeyAndHear("KP_Enter", "拨打"), "") << "the focus left 拨打: " << SpokenSince(from[0]);
  for (std::size_t i = 0; i < std::size(replies); ++i) {
    EXPECT_EQ(times_spoken(std::get<2>(replies[i]), from[i], from[i + 1]), 1)
        << SpokenSince(from[i]);
  }
  std::printf("the three replies and Where Am I: %s\n", SpokenSince(from[0]).c_str());
}

INSTANTIATE_TEST_SUITE_P(TextSize, ScreenReaderE2E, ::testing::Values(96, 144),
                         [](const auto& info) { return "At" + std::to_string(info.param) + "Dpi"; });

}  // namespace
}  // namespace veltrane::e2e
