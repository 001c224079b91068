// How a reply's encoding is judged: which replies name their own, which bytes are UTF-8, and
// which replies the view, having read them as GB18030, must show again as UTF-8. That the strip
// then reads as Chinese is the end-to-end tests' part.

#include "status/answer/reply_encoding.hpp"

#include <gtest/gtest.h>

#include <string>

namespace veltrane {
namespace {

struct LabelCase {
  const char* name;
  const char* content_type;
  // An empty body leaves the header alone to answer, as in HeaderCharsetQuotedAndSpaced, where
  // case, spaces and quotes must not hide the charset.
  std::string body;
  bool labelled;
};

// GoogleTest finds this by argument-dependent lookup, so a failing case prints its name and not
// the raw bytes of the struct.
void PrintTo(const LabelCase& row, std::ostream* out) { *out << row.name; }

// Three bytes a character here, two in the GBK twin below. The last hex escape ends at '<'; a
// letter from a to f in that place would be read as part of the escape.
const std::string kChineseUtf8 = "<p>\xE5\x91\xBC\xE5\x8F\xAB</p>";  // 呼叫
const std::string kChineseGbk = "<p>\xBA\xF4\xBD\xD0</p>";           // 呼叫

class LabelTable : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelTable, TellsWhetherTheReplyNamesItsEncoding) {
  const LabelCase& row = GetParam();
  EXPECT_EQ(IsLabelled(row.content_type, row.body), row.labelled);
}

// A charset parameter with no value names nothing, so that reply stays unlabelled. HTML's prescan
// covers the first 1024 bytes, and the 1100 spaces make the meta begin at offset 1100, past it.
// The word charset in plain text is no label either, since it stands outside a meta element.
INSTANTIATE_TEST_SUITE_P(
    Replies, LabelTable,
    ::testing::Values(
        LabelCase{"BareType", "text/html", kChineseGbk, false},
        LabelCase{"HeaderCharset", "text/html; charset=gb2312", kChineseGbk, true},
        LabelCase{"HeaderCharsetQuotedAndSpaced", "text/html ;  Charset = \"GBK\"", "", true},
        LabelCase{"HeaderCharsetEmpty", "text/html; charset=", kChineseGbk, false},
        LabelCase{"OtherParameterOnly", "text/html; boundary=x", kChineseGbk, false},
        LabelCase{"MetaCharset", "text/html", "<META Charset=\"big5\">" + kChineseGbk, true},
        LabelCase{"MetaHttpEquiv", "text/html",
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", true},
        LabelCase{"MetaPastThePrescan", "text/html",
                  std::string(1100, ' ') + "<meta charset=\"gbk\">", false},
        LabelCase{"CharsetOutsideAMeta", "text/html", "<p>charset=gbk</p>", false},
        LabelCase{"Utf8ByteOrderMark", "text/html", "\xEF\xBB\xBF" + kChineseUtf8, true},
        LabelCase{"Utf16ByteOrderMark", "text/plain", "\xFF\xFE<\0p\0", true},
        LabelCase{"XmlDeclaration", "application/xhtml+xml",
                  "<?xml version=\"1.0\" encoding=\"gb2312\"?><html/>", true},
        LabelCase{"XmlDeclarationWithoutEncoding", "application/xhtml+xml",
                  "<?xml version=\"1.0\"?><html/>", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf8Case {
  const char* name;
  std::string bytes;
  bool valid;
};

void PrintTo(const Utf8Case& row, std::ostream* out) { *out << row.name; }

class Utf8Table : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Table, AcceptsOnlyWellFormedUtf8) {
  EXPECT_EQ(IsUtf8(GetParam().bytes), GetParam().valid);
}

// Each refused row breaks one rule. C0 AF and E0 80 AF would both decode to 2F, a slash, in more
// bytes than it needs. ED A0 80 would be D800, a surrogate, and F4 90 80 80 would be 110000, one
// past the last code point 10FFFF. E5 promises three bytes where two are left. GBK's BA has the
// form of a continuation byte, which cannot begin a character.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Utf8Table,
    ::testing::Values(Utf8Case{"Empty", "", true}, Utf8Case{"Ascii", "op=call&userid=1", true},
                      Utf8Case{"Chinese", kChineseUtf8, true},
                      Utf8Case{"FourBytes", "\xF0\xA0\xAE\xB7", true},  // 𠮷
                      Utf8Case{"Gbk", kChineseGbk, false},
                      Utf8Case{"CutAtTheEnd", "\xE5\x91", false},
                      Utf8Case{"OverlongSlash", "\xC0\xAF", false},
                      Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                      Utf8Case{"PastTheLastCodePoint", "\xF4\x90\x80\x80", false},
                      Utf8Case{"LoneContinuation", "a\x80", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EncodingToShowAgainIn, OnlyAnUnlabelledReplyThatIsUtf8AndNotAsciiIsShownAgain) {
  EXPECT_EQ(EncodingToShowAgainIn("text/html", kChineseUtf8), "UTF-8");
  // These bytes fail as UTF-8, so the first reading stands.
  EXPECT_EQ(EncodingToShowAgainIn("text/html", kChineseGbk), std::nullopt);
  // ASCII bytes read the same in both encodings, so a second showing would change nothing.
  EXPECT_EQ(EncodingToShowAgainIn("text/html", "<p>Registered.</p>"), std::nullopt);
  EXPECT_EQ(EncodingToShowAgainIn("text/html; charset=utf-8", kChineseUtf8), std::nullopt);
  // The byte order mark counts as a label, as in the table above, though the header names no
  // charset.
  EXPECT_EQ(EncodingToShowAgainIn("text/html", "\xEF\xBB\xBF" + kChineseUtf8), std::nullopt);
  // Labelled wrongly, it is still read by its label.
  EXPECT_EQ(EncodingToShowAgainIn("text/html; charset=gbk", kChineseUtf8), std::nullopt);
}

}  // namespace
}  // namespace veltrane
