// The program's .ico: the twelve images at the sizes and colour depths of the icon set, each
// one a readable bitmap. How the icon looks is judged by eye, not here.

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace {

unsigned Read16(const std::vector<unsigned char>& b, std::size_t at) {
  return b.at(at) | (b.at(at + 1) << 8);
}
std::uint32_t Read32(const std::vector<unsigned char>& b, std::size_t at) {
  return Read16(b, at) | (Read16(b, at + 2) << 16);
}

TEST(ProgramIcon, HoldsTheTwelveImages) {
  std::ifstream file(VELTRANE_ICO_PATH, std::ios::binary);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), {}};
  ASSERT_GE(bytes.size(), 6u);
  EXPECT_EQ(Read16(bytes, 0), 0u);
  EXPECT_EQ(Read16(bytes, 2), 1u) << "type 1 is an icon";
  const unsigned count = Read16(bytes, 4);

  std::multiset<std::pair<int, int>> found;  // size, bits per pixel
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t entry = 6 + 16 * i;
    const int width = bytes.at(entry), height = bytes.at(entry + 1);
    const int bits = Read16(bytes, entry + 6);
    const std::uint32_t length = Read32(bytes, entry + 8), offset = Read32(bytes, entry + 12);
    ASSERT_LE(offset + length, bytes.size());
    EXPECT_EQ(width, height);
    // The bitmap header agrees with the directory.
    EXPECT_EQ(Read32(bytes, offset), 40u);
    EXPECT_EQ(static_cast<int>(Read32(bytes, offset + 4)), width);
    EXPECT_EQ(static_cast<int>(Read32(bytes, offset + 8)), 2 * height);
    EXPECT_EQ(static_cast<int>(Read16(bytes, offset + 14)), bits);
    found.insert({width, bits});
  }
  const std::multiset<std::pair<int, int>> expected{
      {16, 8},  {24, 8},  {32, 8},  {48, 8},  {16, 32}, {24, 32},
      {32, 32}, {48, 32}, {64, 32}, {72, 32}, {96, 32}, {128, 32}};
  EXPECT_EQ(found, expected);

  GError* error = nullptr;
  GdkPixbuf* decoded = gdk_pixbuf_new_from_file(VELTRANE_ICO_PATH, &error);
  ASSERT_NE(decoded, nullptr) << (error ? error->message : "");
  EXPECT_GE(gdk_pixbuf_get_width(decoded), 48);
  g_object_unref(decoded);
}

}  // namespace
