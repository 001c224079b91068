// The captions' subsets draw every character they hold exactly as the whole faces they were cut
// from draw it, at the sizes the window uses, hinted as GTK hints and unhinted, with the same
// advances and the same line metrics: a caption drawn from a subset cannot look different.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A subset face paired with the whole face it is checked against. The subset is named by a file
// inside VELTRANE_CAPTION_FONTS, the whole face by a pattern that fontconfig resolves.
struct FaceCase {
  const char* name;
  const char* subset_file;
  // Fontconfig answers with the nearest font it has, so the comparison means something only where
  // this very face is installed.
  const char* whole_pattern;
};

void PrintTo(const FaceCase& face, std::ostream* out) { *out << face.name; }

// Every character of the list, as code points; its comment lines too, which are ASCII.
std::vector<FT_ULong> Characters() {
  std::ifstream in(VELTRANE_CAPTION_CHARACTERS);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<FT_ULong> characters;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence's length, and the mask keeps its payload bits. For E7 9B 96
    // the length is 3 and the mask 0x0F, leaving 7; adding six bits from each following byte gives
    // 0x1DB, then U+76D6. The list must be well-formed UTF-8, as nothing here checks it.
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    FT_ULong code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) code = (code << 6) | (text[i + k] & 0x3F);
    // Leaves out spaces and line ends. A character listed twice is kept twice and merely compared
    // again.
    if (code > 0x20) characters.push_back(code);
    i += length;
  }
  return characters;
}

class CaptionSubset : public ::testing::TestWithParam<FaceCase> {
 protected:
  void SetUp() override {
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    const std::string subset_path =
        std::string(VELTRANE_CAPTION_FONTS) + "/" + GetParam().subset_file;
    ASSERT_EQ(FT_New_Face(library, subset_path.c_str(), 0, &subset), 0) << subset_path;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(GetParam().whole_pattern));
    // Both substitutions have to come before the match, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    ASSERT_NE(match, nullptr);
    FcChar8* file = nullptr;
    int index = 0;
    FcPatternGetString(match, FC_FILE, 0, &file);
    // A font collection holds several faces in one file, so the path alone would not pick the
    // matched one.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The match owns the string behind `file`, so it is copied before the match is destroyed.
    const std::string whole_path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
    ASSERT_EQ(FT_New_Face(library, whole_path.c_str(), index, &whole), 0) << whole_path;
  }
  // Runs even when an assertion in SetUp failed, hence the null checks. The faces go before the
  // library, which would otherwise free them itself.
  void TearDown() override {
    if (subset != nullptr) FT_Done_Face(subset);
    if (whole != nullptr) FT_Done_Face(whole);
    FT_Done_FreeType(library);
  }

  FT_Library library = nullptr;
  FT_Face subset = nullptr;
  FT_Face whole = nullptr;
};

TEST_P(CaptionSubset, DrawsEachCharacterAsTheWholeFaceDoes) {
  EXPECT_EQ(subset->units_per_EM, whole->units_per_EM);
  EXPECT_EQ(subset->ascender, whole->ascender);
  EXPECT_EQ(subset->descender, whole->descender);
  EXPECT_EQ(subset->height, whole->height);
  struct Drawing {
    FT_Int32 flags;
    const char* what;
  };
  const Drawing drawings[] = {{FT_LOAD_TARGET_LIGHT, "hinted slightly"},
                              {FT_LOAD_NO_HINTING, "unhinted"}};
  // 9 pt and 14.25 pt at 96, 120 and 144 dpi.
  for (const int pixels : {12, 15, 18, 19, 24, 29}) {
    // Pixels are points × dpi / 72, rounded: 14.25 pt at 120 dpi is 23.75, so 24. A width of 0
    // means the same as the height.
    ASSERT_EQ(FT_Set_Pixel_Sizes(subset, 0, pixels), 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(whole, 0, pixels), 0);
    for (const FT_ULong character : Characters()) {
      // Looked up in each face separately, since a subset may number its glyphs differently. Index
      // 0 is the missing-glyph picture, and two of those could pass for a match.
      const FT_UInt in_subset = FT_Get_Char_Index(subset, character);
      const FT_UInt in_whole = FT_Get_Char_Index(whole, character);
      ASSERT_NE(in_whole, 0u) << "U+" << std::hex << character << " is not in the whole face";
      ASSERT_NE(in_subset, 0u) << "U+" << std::hex << character << " is not in the subset";
      for (const Drawing& drawing : drawings) {
        ASSERT_EQ(FT_Load_Glyph(subset, in_subset, drawing.flags | FT_LOAD_RENDER), 0);
        const FT_GlyphSlot a = subset->glyph;
        // A glyph without ink has no rows and gives an empty vector, leaving its metrics to be
        // compared.
        const std::vector<unsigned char> drawn_a(
            a->bitmap.buffer, a->bitmap.buffer + a->bitmap.rows * std::abs(a->bitmap.pitch));
        const auto advance_a = a->advance.x;
        const int left_a = a->bitmap_left, top_a = a->bitmap_top;
        const unsigned width_a = a->bitmap.width;
        ASSERT_EQ(FT_Load_Glyph(whole, in_whole, drawing.flags | FT_LOAD_RENDER), 0);
        const FT_GlyphSlot b = whole->glyph;
        const std::vector<unsigned char> drawn_b(
            b->bitmap.buffer, b->bitmap.buffer + b->bitmap.rows * std::abs(b->bitmap.pitch));
        const std::string where = "U+" + std::to_string(character) + " at " +
                                  std::to_string(pixels) + " px, " + drawing.what;
        EXPECT_EQ(advance_a, b->advance.x) << where;
        EXPECT_EQ(left_a, b->bitmap_left) << where;
        EXPECT_EQ(top_a, b->bitmap_top) << where;
        EXPECT_EQ(width_a, b->bitmap.width) << where;
        // Compared inside EXPECT_TRUE so that a failure prints the place and not two bitmaps'
        // bytes.
        EXPECT_TRUE(drawn_a == drawn_b) << where << ": drawn otherwise";
      }
    }
  }
}

// The name becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Faces, CaptionSubset,
                         ::testing::Values(FaceCase{"SerifBold", "NotoSerifCJKSC-Bold.otf",
                                                    "Noto Serif CJK SC:bold"},
                                           FaceCase{"SansRegular", "NotoSansCJKSC-Regular.otf",
                                                    "Noto Sans CJK SC:regular"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
