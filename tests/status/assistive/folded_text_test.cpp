#include "status/assistive/folded_text.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

struct FoldCase {
  const char* name;
  std::string text;
  std::size_t longest;
  std::string folded;
};

void PrintTo(const FoldCase& c, std::ostream* out) { *out << c.name; }

class FoldedWhiteSpaceTest : public ::testing::TestWithParam<FoldCase> {};

TEST_P(FoldedWhiteSpaceTest, FoldsAsTheScriptDid) {
  EXPECT_EQ(FoldedWhiteSpace(GetParam().text, GetParam().longest), GetParam().folded);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FoldedWhiteSpaceTest,
    ::testing::Values(
        FoldCase{"Empty", "", 100, ""},
        FoldCase{"OnlySpace", " \t\r\n ", 100, ""},
        FoldCase{"RunsBecomeOneSpaceAndTheEndsGo", "\n  呼叫成功 \t\n 请接听  \n", 100,
                 "呼叫成功 请接听"},
        // The ideographic space, no-break space, line separator, thin space and BOM are
        // JavaScript's white space; a zero-width space (U+200B) is not.
        FoldCase{"UnicodeSpaces",
                 "余额\u3000不足\u00a0请\u2028充值\u2009。\ufeff末\u200b尾", 100,
                 "余额 不足 请 充值 。 末\u200b尾"},
        FoldCase{"FullWidthPunctuationStays", "号码：１３８，", 100, "号码：１３８，"},
        // Cut by characters, never inside one.
        FoldCase{"CutByCharacters", "一二三 四五", 4, "一二三 "},
        FoldCase{"CutAtTheLimit", "一二三四五", 3, "一二三"},
        // Bytes that are not UTF-8 pass whole, one by one, and are not taken for spaces.
        FoldCase{"BrokenBytesKept", std::string("a\xe4\xb8 b\xff"), 100,
                 std::string("a\xe4\xb8 b\xff")},
        FoldCase{"TruncatedSequenceAtTheEnd", std::string("ok \xe4"), 100,
                 std::string("ok \xe4")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane
