// The strip's frame tells of its child's new pictures only: a redraw for the cover over it, or of
// the frame alone, shows the child's picture from before, which must not pass for a new one.
#include "layout/clip_frame.hpp"

#include <gtest/gtest.h>

#include "support/wait_until.hpp"

namespace veltrane::testing {
namespace {

struct Placement {
  const char* name;
  bool offset;  // drawn at an offset of its own, as the strip's view is
};

void PrintTo(const Placement& placement, std::ostream* out) { *out << placement.name; }

class ClipFrameDrawn : public ::testing::TestWithParam<Placement> {
 protected:
  void SetUp() override {
    window = GTK_WINDOW(gtk_window_new());
    child = gtk_label_new("一");
    cover = gtk_label_new("盖");
    frame.SetChild(child);
    frame.SetCover(cover, [] { return true; });
    if (GetParam().offset) frame.MoveChild(-8, -4, 200, 40);
    gtk_widget_set_size_request(frame.widget(), 100, 20);
    gtk_window_set_child(window, frame.widget());
    gtk_window_present(window);
    ASSERT_TRUE(WaitUntil([this] { return gtk_widget_get_mapped(frame.widget()); }));
    ASSERT_TRUE(WaitForNextFrame(child));
    frame.OnDrawn([this] { ++told; });
  }
  void TearDown() override { gtk_window_destroy(window); }

  ClipFrame frame;
  GtkWindow* window = nullptr;
  GtkWidget* child = nullptr;
  GtkWidget* cover = nullptr;
  int told = 0;
};

TEST_P(ClipFrameDrawn, ToldOfEachNewPictureOfTheChildAndOfNothingElse) {
  gtk_label_set_text(GTK_LABEL(cover), "盖二");
  ASSERT_TRUE(WaitForNextFrame(cover));
  EXPECT_EQ(told, 0) << "the cover's new text passed for the child's picture";

  gtk_label_set_text(GTK_LABEL(child), "二");
  ASSERT_TRUE(WaitForNextFrame(child));
  EXPECT_EQ(told, 1) << "the child's new picture was not told once";

  ASSERT_TRUE(WaitForNextFrame(frame.widget()));
  gtk_widget_set_visible(cover, FALSE);
  ASSERT_TRUE(WaitForNextFrame(frame.widget()));
  EXPECT_EQ(told, 1) << "the frame drawn again passed for the child's picture";

  gtk_label_set_text(GTK_LABEL(child), "三");
  ASSERT_TRUE(WaitForNextFrame(child));
  EXPECT_EQ(told, 2);
}

INSTANTIATE_TEST_SUITE_P(Placements, ClipFrameDrawn,
                         ::testing::Values(Placement{"Filling", false},
                                           Placement{"AtAnOffset", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing
