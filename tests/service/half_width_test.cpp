// Full-width digits and letters, as a Chinese input method types them in full-width mode, and
// everything that must stay as typed.

#include "service/half_width.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

struct Case {
  const char* name;
  std::string typed;
  std::string sent;
};

class HalfWidth : public ::testing::TestWithParam<Case> {};

TEST_P(HalfWidth, NarrowsDigitsAndLettersOnly) {
  EXPECT_EQ(HalfWidthDigitsAndLetters(GetParam().typed), GetParam().sent);
}

// One case to a line, each broken byte string as it reads.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, HalfWidth,
    ::testing::Values(
        Case{"phone_number", "１３８００１３８０００", "13800138000"},
        Case{"every_digit", "０１２３４５６７８９", "0123456789"},
        Case{"letters_at_both_ends_of_both_cases", "ＡＺａｚＭｍ", "AZazMm"},
        Case{"mixed_with_ascii", "1３8０", "1380"},
        Case{"ascii_untouched", "abcXYZ019-._~&=", "abcXYZ019-._~&="},
        // Neighbours of the ranges, and the punctuation Chinese text is written with.
        Case{"full_width_punctuation_kept", "／：＠［｀｛，。！？－＋（）～",
             "／：＠［｀｛，。！？－＋（）～"},
        Case{"ideographic_space_kept", "１\u30002", "1\u30002"},
        Case{"chinese_kept", "电话１号", "电话1号"},
        Case{"half_width_katakana_kept", "ｱｲ", "ｱｲ"},
        Case{"empty", "", ""},
        // Broken UTF-8 is passed on byte for byte: nothing is dropped or joined.
        Case{"cut_short_at_the_end", "１\xEF\xBC", "1\xEF\xBC"},
        Case{"lead_without_continuation", "\xEF\xBC" "1", "\xEF\xBC" "1"},
        Case{"zero_byte_kept", std::string("１\0２", 7), std::string("1\0" "2", 3)}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace veltrane
