// The program with a Chinese input method on, as a Chinese user types: IBus with ibus-libpinyin
// and Fcitx 5 with its pinyin engine, each in half- and in full-width mode, in the test's own
// session, on the real X input path. What the input method was handed is read on its own bus.

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "accessibility_client.hpp"
#include "locale_environment.hpp"
#include "program_fixture.hpp"

namespace veltrane::e2e {
namespace {

using Width = ChineseInputMethod::Width;

struct InputMethodCase {
  const char* name;
  std::unique_ptr<ChineseInputMethod> (*start)(const std::string&, const SessionBus&, Width);
  Width width;
};

// The fields by the names that assistive technology gives them.
constexpr const char* kAccountNumber = "号码：";
constexpr const char* kOwnNumber = "你的电话：";
constexpr const char* kOtherNumber = "对方电话：";
constexpr const char* kPassword = "注册密码：";

// The same digits in full width, as the engine types them in that mode.
std::string FullWidth(const std::string& ascii) {
  std::string wide;
  for (const char c : ascii) {
    const unsigned code = 0xFF00u + static_cast<unsigned char>(c) - 0x20u;
    wide += static_cast<char>(0xE0 | (code >> 12));
    wide += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    wide += static_cast<char>(0x80 | (code & 0x3F));
  }
  return wide;
}

void PrintTo(const InputMethodCase& input_method, std::ostream* out) { *out << input_method.name; }

class InputMethodE2E : public ProgramE2E, public ::testing::WithParamInterface<InputMethodCase> {
 protected:
  // Before the stand-in's threads: the client sets the process's environment.
  InputMethodE2E() : at(bus.address(), display.name()) {}

  void SetUp() override {
    im = GetParam().start(display.name(), bus, GetParam().width);
    auto environment = LocaleEnvironment("zh_CN.UTF-8");
    environment.merge(im->ProgramEnvironment());
    StartWith(Announcement::kWelcomeLine, VELTRANE_UNDER_TEST, environment);
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
    // The fields' contexts are made as the window is realized, and a key that comes before
    // them goes past the input method; a person's first key comes later.
    ASSERT_TRUE(PollUntil([&] { return im->SomeContextDeclares("digits"); }, 20s))
        << "the program's fields never reached " << im->Name();
  }
  void TearDown() override {
    ProgramE2E::TearDown();
    im.reset();
  }

  std::string FieldText(const std::string& name) {
    const bool password = name == kPassword;
    return at.TextOf(program->pid(), password ? "password text" : "text", name);
  }

  // Types into the field as a user does, and waits until the field holds what was typed, one
  // character for each key. The rest follows once the first key shows in the field: IBus 1.5.27,
  // answering keys asynchronously, took a field's first key while the field's context was still
  // on its way, and a key close behind it then passed it (对方电话 held 01086 for 10086 once, on
  // a loaded machine). The program now has IBus answer each key in turn, which
  // DigitsTypedInABurstKeepTheirOrder types into without this wait.
  void TypeIntoField(Point field, const std::string& name, const std::string& keys,
                     const std::string& held) {
    program->Click(field.x, field.y);
    program->Type(keys.substr(0, 1));
    const std::size_t first_length = g_utf8_next_char(held.c_str()) - held.c_str();
    ASSERT_TRUE(PollUntil([&] { return FieldText(name) == held.substr(0, first_length); }, 15s))
        << im->Name() << ": the first key never showed in " << name << ": '" << FieldText(name)
        << "'";
    if (keys.size() > 1) program->Type(keys.substr(1));
    ASSERT_TRUE(PollUntil([&] { return FieldText(name) == held; }, 15s))
        << im->Name() << ": the field " << name << " holds '" << FieldText(name) << "', not '"
        << held << "'";
  }

  // What digits typed into a number field become: full width in that mode.
  std::string Typed(const std::string& digits) {
    return GetParam().width == Width::kFull ? FullWidth(digits) : digits;
  }

  // Presses 拨打 and returns the call request that reached the stand-in.
  std::string Call() {
    const std::size_t before = PhoneRequests().size();
    program->Click(kCommand2.x, kCommand2.y);
    EXPECT_TRUE(PollUntil([&] { return PhoneRequests().size() > before; }, 20s))
        << "no call reached the stand-in";
    const auto requests = PhoneRequests();
    return requests.size() > before ? requests.back() : "";
  }

  AccessibilityClient at;
  std::unique_ptr<ChineseInputMethod> im;
};

TEST_P(InputMethodE2E, DigitsReachTheServiceAsDigitsAndThePasswordNeverReachesTheInputMethod) {
  const auto started = std::chrono::system_clock::now();
  program->Click(kText1.x, kText1.y);
  if (!im->WidthKeys().empty()) program->Key(im->WidthKeys());
  // The numbers use no digit of the passwords, whose keys must never reach the input method.
  // No password reads as hexadecimal, which the buses' address files are full of.
  TypeIntoField(kText1, kAccountNumber, "1359", Typed("1359"));
  TypeIntoField(kText2, kOwnNumber, "13800", Typed("13800"));
  TypeIntoField(kText3, kOtherNumber, "10086", Typed("10086"));
  TypeIntoField(kText4, kPassword, "xw24", "****");
  EXPECT_EQ(Call(), "/phone/?op=call&userid=1359&password=xw24&master=13800&target=10086");

  // After a press: the case where an engine that forgot the field's purpose composed pinyin.
  program->Click(kText4.x, kText4.y);
  program->Key("ctrl+a BackSpace");
  TypeIntoField(kText4, kPassword, "k7q4", "****");
  EXPECT_EQ(Call(), "/phone/?op=call&userid=1359&password=k7q4&master=13800&target=10086");

  im->monitor().Sync();
  const auto keys = im->KeysReceived();
  ASSERT_TRUE(std::count(keys.begin(), keys.end(), '1') > 0)
      << im->Name() << " was never handed the number fields' keys: the test typed past it";
  for (const char key : std::string("xwkq247XWKQ")) {
    EXPECT_EQ(std::count(keys.begin(), keys.end(), static_cast<unsigned>(key)), 0)
        << im->Name() << " was handed the password's key " << key;
  }
  EXPECT_EQ(FilesContaining(im->Folders(), {"xw24", "k7q4"}, started), std::vector<std::string>{})
      << "the password is in " << im->Name() << "'s files";
}

// A number typed in a burst right after the click, as a quick typist's keys come while the
// window is busy, is held in the order typed, every time.
TEST_P(InputMethodE2E, DigitsTypedInABurstKeepTheirOrder) {
  program->Click(kText3.x, kText3.y);
  if (!im->WidthKeys().empty()) program->Key(im->WidthKeys());
  const std::string number = "1357924680135";
  for (int round = 0; round < 4; ++round) {
    program->Click(kText3.x, kText3.y);
    program->Key("ctrl+a BackSpace");
    ASSERT_TRUE(PollUntil([&] { return FieldText(kOtherNumber).empty(); }, 15s));
    program->Type(number, 4);
    const std::string held = Typed(number);
    std::string text;
    EXPECT_TRUE(
        PollUntil([&] { return (text = FieldText(kOtherNumber)).size() >= held.size(); }, 15s));
    EXPECT_EQ(text, held) << im->Name() << ", round " << round;
  }
}

TEST_P(InputMethodE2E, EachFieldTellsTheInputMethodWhatItHolds) {
  program->Click(kText1.x, kText1.y);
  if (!im->WidthKeys().empty()) program->Key(im->WidthKeys());
  struct Field {
    Point at;
    const char* name;
    std::set<std::string> declared;
  };
  const Field fields[] = {{kText1, kAccountNumber, {"digits", "no-spellcheck"}},
                          {kText2, kOwnNumber, {"phone", "no-spellcheck"}},
                          {kText3, kOtherNumber, {"phone", "no-spellcheck"}}};
  for (const auto& field : fields) {
    TypeIntoField(field.at, field.name, "9", Typed("9"));
    im->monitor().Sync();
    const auto declared = im->DeclaredByFocused();
    for (const auto& word : field.declared) {
      EXPECT_EQ(declared.count(word), 1u) << field.name << " did not declare " << word;
    }
  }
  // The password field has no context with the input method at all: the focus leaves it.
  TypeIntoField(kText4, kPassword, "9", "*");
  im->monitor().Sync();
  EXPECT_EQ(im->DeclaredByFocused(), std::set<std::string>{})
      << "the password field is in touch with " << im->Name();
}

TEST_P(InputMethodE2E, TheCandidateListIsAtTheField) {
  if (im->Name() == "IBus" && !IBusIsAtLeast(1, 5, 29)) {
    GTEST_SKIP() << "IBus " << IBusVersion() << " on X11 gives GTK 4's text cursor the height "
                 << "of the whole window, so its candidate list goes below the window, whatever "
                 << "the program tells it (fixed in 1.5.29)";
  }
  program->Click(kText3.x, kText3.y);
  program->Type("ni");
  ASSERT_TRUE(PollUntil([&] { return im->CursorArea().has_value(); }, 15s));
  im->monitor().Sync();
  const auto area = *im->CursorArea();
  // The field's box on the screen: 113 × 18 pixels around the point the test clicks.
  const auto [left, top] = program->OnScreen(kText3.x - 56, kText3.y - 9);
  EXPECT_GE(area.x, left);
  EXPECT_LE(area.x, left + 113);
  EXPECT_GE(area.y, top - 2);
  EXPECT_LE(area.y + area.height, top + 18 + 4) << "the candidate list would be below the field";
}

TEST_P(InputMethodE2E, ChineseTextInANumberFieldIsSentAsTyped) {
  program->Click(kText3.x, kText3.y);
  if (!im->WidthKeys().empty()) program->Key(im->WidthKeys());
  program->Type("ni");
  // The first candidate, committed: the field keeps it and the call sends it as it is.
  program->Key("space");
  ASSERT_TRUE(PollUntil([&] { return FieldText(kOtherNumber).size() >= 3; }, 15s));
  const std::string typed = FieldText(kOtherNumber);
  std::string encoded;
  for (const unsigned char byte : typed) {
    static const char* const kHex = "0123456789ABCDEF";
    encoded += std::string("%") + kHex[byte >> 4] + kHex[byte & 15];
  }
  const std::string call = Call();
  EXPECT_NE(call.find("&target=" + encoded), std::string::npos) << call << " for " << typed;
}

INSTANTIATE_TEST_SUITE_P(
    ChineseInputMethods, InputMethodE2E,
    ::testing::Values(InputMethodCase{"IBusHalfWidth", StartIBus, Width::kHalf},
                      InputMethodCase{"IBusFullWidth", StartIBus, Width::kFull},
                      InputMethodCase{"Fcitx5HalfWidth", StartFcitx5, Width::kHalf},
                      InputMethodCase{"Fcitx5FullWidth", StartFcitx5, Width::kFull}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
