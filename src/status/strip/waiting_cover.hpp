#pragma once

#include <glib.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include "glib/glib_source.hpp"
#include "glib/gobject_ptr.hpp"
#include "layout/clip_frame.hpp"
#include "layout/display_style.hpp"

namespace veltrane {

// Lies over the strip while the strip owes the answer to the last load asked for, so that the
// reply to an earlier press never stands as the answer to this one. Blank at first; a reply that
// comes within the grace shows with nothing before it, and one that takes longer finds a line of
// ours saying that it is awaited. The load goes on beneath: nothing is loaded into the view.
class WaitingCover {
 public:
  // Covers `strip`, which shows the view, and is drawn by it; its owner scales it.
  explicit WaitingCover(ClipFrame& strip);
  ~WaitingCover();
  WaitingCover(const WaitingCover&) = delete;
  WaitingCover& operator=(const WaitingCover&) = delete;

  // Covers the strip (from the first frame that no longer holds the load back), or uncovers it
  // once the answer has been drawn beneath.
  void SetAwaiting(bool awaiting);
  // The line's margins, for the desktop's text size.
  void ScaleTo(int xft_dpi);
  // The view's load-changed, as the strip hands it on.
  void LoadChanged(WebKitLoadEvent event);

 private:
  static gboolean CountFrame(GtkWidget* strip, GdkFrameClock* clock, gpointer self);
  static void ShowWaitingLine(gpointer self);
  static void Uncover(gpointer self);
  void CoverOnSecondFrame();
  void DrawCover();
  void StopDrawTick();
  void StripDrawn();
  void ShowBlank();
  void UncoverSoon(guint delay_milliseconds);

  DisplayStyle m_style;
  GObjectPtr<GtkWidget> m_label;
  ClipFrame& m_strip;
  // The view is drawn with the page of the last load that committed: the last picture before
  // that is still the earlier page's.
  bool m_drawn_since_commit = true;
  bool m_answered = false;  // covered still, until the answer has been drawn
  bool m_shown = false;
  guint m_draw_tick = 0;  // the press's cover, not drawn yet
  int m_frames_before_cover = 0;
  MainLoopSource m_grace_source;
  MainLoopSource m_uncover_source;
};

}  // namespace veltrane
