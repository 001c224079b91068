// A press covers the strip, but GTK's frame straight after the press must not paint for it:
// WebKit asks the window whether the press's load may go while that frame is being painted, and
// the request would wait for the paint. The cover is painted once the load has started, or on
// the next frame.
#include "status/strip/waiting_cover.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/wait_until.hpp"

namespace veltrane::testing {
namespace {

class WaitingCoverAtAPress : public ::testing::Test {
 protected:
  void SetUp() override {
    window = GTK_WINDOW(gtk_window_new());
    frame = veltrane_clip_frame_new();
    veltrane_clip_frame_set_child(VELTRANE_CLIP_FRAME(frame), gtk_label_new("一"));
    gtk_widget_set_size_request(frame, 100, 20);
    cover = veltrane_waiting_cover_new(VELTRANE_CLIP_FRAME(frame));
    veltrane_waiting_cover_scale_to(cover, 96);
    gtk_window_set_child(window, frame);
    gtk_window_present(window);
    ASSERT_TRUE(WaitUntil([this] { return gtk_widget_get_mapped(frame); }));
    ASSERT_TRUE(WaitForNextFrame(frame));
    clock = gtk_widget_get_frame_clock(frame);
    handlers = {
        g_signal_connect_swapped(
            clock, "before-paint",
            G_CALLBACK(+[](WaitingCoverAtAPress* self) { self->painting = false; }), this),
        g_signal_connect_swapped(
            clock, "paint", G_CALLBACK(+[](WaitingCoverAtAPress* self) { self->painting = true; }),
            this),
        g_signal_connect_swapped(clock, "after-paint", G_CALLBACK(+[](WaitingCoverAtAPress* self) {
                                   self->painted.push_back(self->painting);
                                 }),
                                 this),
    };
  }
  void TearDown() override {
    for (const gulong handler : handlers) g_signal_handler_disconnect(clock, handler);
    gtk_window_destroy(window);
  }

  // Whether each frame from now on painted, until `count` frames have passed.
  std::vector<bool> Frames(std::size_t count) {
    painted.clear();
    EXPECT_TRUE(WaitUntil([&] { return painted.size() >= count; })) << "GTK drew no frame";
    return painted;
  }

  // Only its load's events are heard; it loads nothing.
  void LoadStarted() { veltrane_waiting_cover_load_changed(cover, WEBKIT_LOAD_STARTED); }

  GtkWindow* window = nullptr;
  GtkWidget* frame = nullptr;
  VeltraneWaitingCover* cover = nullptr;  // the frame's
  GdkFrameClock* clock = nullptr;
  std::vector<gulong> handlers;
  bool painting = false;
  std::vector<bool> painted;
};

TEST_F(WaitingCoverAtAPress, PaintsNothingOnTheFrameAfterThePressAndCoversOnTheNext) {
  veltrane_waiting_cover_set_awaiting(cover, TRUE);
  const std::vector<bool> frames = Frames(2);
  EXPECT_FALSE(frames[0]) << "the frame after the press was painted: the request waits for it";
  EXPECT_TRUE(frames[1]) << "the strip was not covered on the frame after that";
}

TEST_F(WaitingCoverAtAPress, CoversOnTheFirstFrameAfterTheLoadStarted) {
  veltrane_waiting_cover_set_awaiting(cover, TRUE);
  LoadStarted();
  EXPECT_TRUE(Frames(1)[0]) << "the strip was not covered once its load had started";
}

}  // namespace
}  // namespace veltrane::testing
