#pragma once

#include <glib.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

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
  // Covers `strip`, which shows `view`, and is drawn by it; its owner scales it.
  WaitingCover(WebKitWebView* view, ClipFrame& strip);
  ~WaitingCover();
  WaitingCover(const WaitingCover&) = delete;
  WaitingCover& operator=(const WaitingCover&) = delete;

  // Covers the strip (from the first frame that no longer holds the load back), or uncovers it
  // once the answer has been drawn beneath.
  void SetAwaiting(bool awaiting);
  // The line's margins, for the desktop's text size.
  void ScaleTo(int xft_dpi);

 private:
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean CountFrame(GtkWidget* strip, GdkFrameClock* clock, gpointer self);
  static gboolean ShowWaitingLine(gpointer self);
  static gboolean Uncover(gpointer self);
  void CoverOnSecondFrame();
  void DrawCover();
  void StopDrawTick();
  void StripDrawn();
  void ShowBlank();
  void UncoverSoon(guint delay_milliseconds);

  DisplayStyle m_style;
  GObjectPtr<GtkWidget> m_label;
  WebKitWebView* m_view;
  ClipFrame& m_strip;
  gulong m_load_changed_id = 0;
  // The view is drawn with the page of the last load that committed: the last picture before
  // that is still the earlier page's.
  bool m_drawn_since_commit = true;
  bool m_answered = false;  // covered still, until the answer has been drawn
  bool m_shown = false;
  guint m_draw_tick = 0;  // the press's cover, not drawn yet
  int m_frames_before_cover = 0;
  guint m_grace_source = 0;
  guint m_uncover_source = 0;
};

}  // namespace veltrane
