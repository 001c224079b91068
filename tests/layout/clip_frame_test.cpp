// The strip's frame tells of its child's new pictures only: a redraw for the cover over it, or of
// the frame alone, shows the child's picture from before, which must not pass for a new one. The
// frame holds its child and its cover, and lets go of both as it goes.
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
    frame = veltrane_clip_frame_new();
    child = gtk_label_new("一");
    cover = gtk_label_new("盖");
    veltrane_clip_frame_set_child(VELTRANE_CLIP_FRAME(frame), child);
    veltrane_clip_frame_set_cover(VELTRANE_CLIP_FRAME(frame), cover);
    veltrane_clip_frame_set_cover_drawn(VELTRANE_CLIP_FRAME(frame), TRUE);
    if (GetParam().offset)
      veltrane_clip_frame_move_child(VELTRANE_CLIP_FRAME(frame), -8, -4, 200, 40);
    gtk_widget_set_size_request(frame, 100, 20);
    gtk_window_set_child(window, frame);
    gtk_window_present(window);
    ASSERT_TRUE(WaitUntil([this] { return gtk_widget_get_mapped(frame); }));
    ASSERT_TRUE(WaitForNextFrame(child));
    g_signal_connect_swapped(frame, "child-drawn",
                             G_CALLBACK(+[](ClipFrameDrawn* self) { ++self->told; }), this);
  }
  void TearDown() override { gtk_window_destroy(window); }

  GtkWidget* frame = nullptr;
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

  ASSERT_TRUE(WaitForNextFrame(frame));
  gtk_widget_set_visible(cover, FALSE);
  ASSERT_TRUE(WaitForNextFrame(frame));
  EXPECT_EQ(told, 1) << "the frame drawn again passed for the child's picture";

  gtk_label_set_text(GTK_LABEL(child), "三");
  ASSERT_TRUE(WaitForNextFrame(child));
  EXPECT_EQ(told, 2);
}

TEST(ClipFrame, HoldsItsChildAndCoverAndLetsGoOfThemAsItGoes) {
  GtkWidget* frame = g_object_ref_sink(veltrane_clip_frame_new());
  GtkWidget* child = gtk_label_new("一");
  GtkWidget* cover = gtk_label_new("盖");
  g_object_add_weak_pointer(G_OBJECT(child), reinterpret_cast<gpointer*>(&child));
  g_object_add_weak_pointer(G_OBJECT(cover), reinterpret_cast<gpointer*>(&cover));
  veltrane_clip_frame_set_child(VELTRANE_CLIP_FRAME(frame), child);
  veltrane_clip_frame_set_cover(VELTRANE_CLIP_FRAME(frame), cover);
  EXPECT_EQ(gtk_widget_get_parent(child), frame);
  EXPECT_EQ(gtk_widget_get_parent(cover), frame);
  g_object_unref(frame);
  EXPECT_EQ(child, nullptr) << "the child outlived its frame";
  EXPECT_EQ(cover, nullptr) << "the cover outlived its frame";
}

INSTANTIATE_TEST_SUITE_P(Placements, ClipFrameDrawn,
                         ::testing::Values(Placement{"Filling", false},
                                           Placement{"AtAnOffset", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrane::testing
