// The two request addresses and their value encoding: known answers, hostile values, and a
// property check against an independent decoder. Sending them is covered by the e2e tests.

#include "service/request_addresses.hpp"

#include <gtest/gtest.h>

#include <random>

#include "service/half_width.hpp"
#include "support/query_decoder.hpp"

namespace veltrane {
namespace {

constexpr const char* kBase = "http://service.example";

CallRequestTexts Call(std::string account, std::string password, std::string own,
                      std::string other) {
  return {std::move(account), "&password=", std::move(password), "&master=",
          std::move(own),     "&target=",   std::move(other)};
}

struct KnownAnswer {
  const char* name;
  CallRequestTexts texts;
  const char* address;
};

class CallAddressKnownAnswer : public ::testing::TestWithParam<KnownAnswer> {};

TEST_P(CallAddressKnownAnswer, BuildsExactly) {
  EXPECT_EQ(CallAddress(kBase, GetParam().texts), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CallAddressKnownAnswer,
    ::testing::Values(
        KnownAnswer{"digits_as_typed", Call("13591234567", "012345", "13800138000", "02088886666"),
                    "http://service.example/phone/?op=call&userid=13591234567&password=012345"
                    "&master=13800138000&target=02088886666"},
        KnownAnswer{"all_empty", Call("", "", "", ""),
                    "http://service.example/phone/?op=call&userid=&password=&master=&target="},
        KnownAnswer{"reserved_in_password", Call("1359", "a&b#c+", "1", "2"),
                    "http://service.example/phone/?op=call&userid=1359&password=a%26b%23c%2B"
                    "&master=1&target=2"},
        KnownAnswer{"equals_percent_space", Call("1359", "=% x", "1", "2"),
                    "http://service.example/phone/?op=call&userid=1359&password=%3D%25%20x"
                    "&master=1&target=2"},
        KnownAnswer{"unreserved_kept", Call("Az09-._~", "", "", ""),
                    "http://service.example/phone/?op=call&userid=Az09-._~&password=&master="
                    "&target="},
        KnownAnswer{"non_ascii_and_emoji", Call("", "密码😀", "", ""),
                    "http://service.example/phone/?op=call&userid=&password="
                    "%E5%AF%86%E7%A0%81%F0%9F%98%80&master=&target="},
        KnownAnswer{"zero_byte_keeps_the_rest", Call(std::string("a\0b", 3), "", "", ""),
                    "http://service.example/phone/?op=call&userid=a%00b&password=&master="
                    "&target="},
        KnownAnswer{"full_width_digits_sent_as_digits",
                    Call("１３５９", "０１２３ａＢ", "１３８００１３８０００", "０２０－８８"),
                    "http://service.example/phone/?op=call&userid=1359&password=0123aB"
                    "&master=13800138000&target=020%EF%BC%8D88"},
        KnownAnswer{"keys_as_given",
                    CallRequestTexts{"1", "&pw=", "2", "&m=", "3", "&t=", "4"},
                    "http://service.example/phone/?op=call&userid=1&pw=2&m=3&t=4"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegistrationAddress, PutsTheNumberBehindTheFixedText) {
  EXPECT_EQ(RegistrationAddress(kBase, "13598888916"),
            "http://service.example/phone/?op=reg&new_userid=13598888916");
  EXPECT_EQ(RegistrationAddress(kBase, "１３５９"),
            "http://service.example/phone/?op=reg&new_userid=1359");
  EXPECT_EQ(RegistrationAddress(kBase, "1 & 2"),
            "http://service.example/phone/?op=reg&new_userid=1%20%26%202");
}

// Random code points from every plane, including the query's own delimiters.
std::string RandomUtf8(std::mt19937& random) {
  std::uniform_int_distribution<int> length(0, 12);
  std::uniform_int_distribution<int> kind(0, 4);
  std::string text;
  for (int n = length(random); n > 0; --n) {
    char32_t c;
    switch (kind(random)) {
      case 0: c = std::string_view("&=#+%? \0", 8)[random() % 8]; break;
      case 1: c = 0x20 + random() % 0x5F; break;
      case 2: c = 0x80 + random() % (0xD7FF - 0x80); break;
      case 3: c = 0xFF00 + random() % 0x100; break;  // full-width forms
      default: c = 0x10000 + random() % (0x10FFFF - 0x10000); break;
    }
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | (c >> 6));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      text += static_cast<char>(0xE0 | (c >> 12));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xF0 | (c >> 18));
      text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

std::string Sent(const std::string& typed) { return HalfWidthDigitsAndLetters(typed); }

TEST(CallAddressProperty, AnIndependentDecoderGetsBackExactlyTheFiveParameters) {
  std::mt19937 random(20261218);
  for (int round = 0; round < 2000; ++round) {
    const auto texts =
        Call(RandomUtf8(random), RandomUtf8(random), RandomUtf8(random), RandomUtf8(random));
    std::string path;
    testing::QueryParameters params;
    ASSERT_TRUE(testing::DecodeQuery(CallAddress(kBase, texts), &path, &params));
    EXPECT_EQ(path, "http://service.example/phone/");
    const testing::QueryParameters expected{{"op", "call"},
                                            {"userid", Sent(texts.account_number)},
                                            {"password", Sent(texts.password)},
                                            {"master", Sent(texts.own_number)},
                                            {"target", Sent(texts.other_number)}};
    ASSERT_EQ(params, expected) << "round " << round;
  }
}

}  // namespace
}  // namespace veltrane
