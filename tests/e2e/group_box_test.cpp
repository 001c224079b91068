// The group box 状态 under the GTK themes that Debian's desktops bring: its border drawn all
// round it, whatever the theme styles. A theme written for GTK 3's frame nodes (Breeze) styles
// nothing of a GTK 4 frame. The theme's colours as such are the contrast tests' part.

#include <gtest/gtest.h>

#include "program_fixture.hpp"
#include "support/twips_at.hpp"

namespace veltrane::e2e {
namespace {

using veltrane::testing::Across;
using veltrane::testing::At;

struct ThemeCase {
  const char* name;
  const char* theme;  // GTK_THEME
};
void PrintTo(const ThemeCase& row, std::ostream* out) { *out << row.name; }

class GroupBoxE2E : public ProgramE2E, public ::testing::WithParamInterface<ThemeCase> {
 protected:
  void SetUp() override {
    StartWith(Announcement::kWelcomeLine, VELTRANE_UNDER_TEST, {{"GTK_THEME", GetParam().theme}});
    ASSERT_TRUE(StripShows(kAnnouncement));
  }
};

// How much of a line of pixels stands out from the colour behind it.
double ShareUnlike(const Screenshot& shot, Rgb behind, int x0, int y0, int dx, int dy, int n) {
  int unlike = 0;
  for (int i = 0; i < n; ++i) unlike += !Near(shot.At(x0 + i * dx, y0 + i * dy), behind, 16);
  return static_cast<double>(unlike) / n;
}

TEST_P(GroupBoxE2E, HasItsBorderAllRound) {
  const Screenshot shot = program->Shoot(std::string("group-box-") + GetParam().name);
  // The border's box: the group box less the half of its caption that stands above the line.
  const int left = At(120, 96), top = At(1560, 96) + At(105, 96);
  const int width = At(4215, 96), height = Across(105, 735 - 105, 96);
  const Rgb behind = shot.At(left - 3, top + height / 2);
  // The middle of each edge, clear of rounded corners and of the caption; the theme may draw its
  // line a pixel inside the box's edge.
  const int across = width * 6 / 10, down = height * 6 / 10;
  const int x0 = left + width * 2 / 10, y0 = top + height * 2 / 10;
  const auto best = [&](auto line) {
    double share = 0;
    for (int inset = 0; inset <= 1; ++inset) share = std::max(share, line(inset));
    return share;
  };
  EXPECT_GE(best([&](int i) { return ShareUnlike(shot, behind, x0, top + i, 1, 0, across); }), 0.9)
      << "no border along the top";
  EXPECT_GE(best([&](int i) {
              return ShareUnlike(shot, behind, x0, top + height - 1 - i, 1, 0, across);
            }),
            0.9)
      << "no border along the bottom";
  EXPECT_GE(best([&](int i) { return ShareUnlike(shot, behind, left + i, y0, 0, 1, down); }), 0.9)
      << "no border on the left";
  EXPECT_GE(
      best([&](int i) { return ShareUnlike(shot, behind, left + width - 1 - i, y0, 0, 1, down); }),
      0.9)
      << "no border on the right";
}

INSTANTIATE_TEST_SUITE_P(Themes, GroupBoxE2E,
                         ::testing::Values(ThemeCase{"Adwaita", "Adwaita"},
                                           ThemeCase{"Breeze", "Breeze"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::e2e
