#include "status/strip/waiting_cover.hpp"

#include <string>
#include <utility>

#include "glib/guarded.hpp"
#include "glib/signal_connection.hpp"
#include "layout/display_style.hpp"
#include "status/assistive/accessible.hpp"
#include "status/notice/notice_pages.hpp"

struct _VeltraneWaitingCover {
  GtkWidget parent_instance;

  GtkWidget* label;
  veltrane::DisplayStyle* style;
  // The view is drawn with the page of the last load that committed: the last picture before
  // that is still the earlier page's.
  gboolean drawn_since_commit;
  gboolean answered;  // covered still, until the answer has been drawn
  gboolean shown;
  guint draw_tick;  // the press's cover, not drawn yet
  int frames_before_cover;
  guint grace_source;
  guint uncover_source;
};

G_DEFINE_FINAL_TYPE(VeltraneWaitingCover, veltrane_waiting_cover, GTK_TYPE_WIDGET)

namespace {

using veltrane::Guarded;

// WebKit draws a new page beneath soon after its load ends. Should no picture come (a page the
// same as the one before), the cover goes all the same.
constexpr guint kLongestWaitForPicture = 1000;

std::string CoverCss(int xft_dpi) {
  return ".waiting-cover{padding:0 " + veltrane::ScaledPx(4, xft_dpi) +
         ";font-size:9.75pt;color:#4a4a4a;background-color:" + veltrane::kBlankCoverBackground +
         ";}.waiting-cover.waiting{background-color:" + veltrane::kWaitingBackground + ";}";
}

// Let go of its line, and so of the strip: the view may still load beneath, with nothing to cover.
bool Disposed(VeltraneWaitingCover* self) { return self->label == nullptr; }

GtkWidget* StripOf(VeltraneWaitingCover* self) { return gtk_widget_get_parent(GTK_WIDGET(self)); }

// Drawn over the answer only until it has been drawn beneath: that picture is the first
// without it.
void TellStrip(VeltraneWaitingCover* self) {
  GtkWidget* strip = StripOf(self);
  if (strip == nullptr) return;
  veltrane_clip_frame_set_cover_drawn(VELTRANE_CLIP_FRAME(strip),
                                      self->shown && !(self->answered && self->drawn_since_commit));
}

void StopDrawTick(VeltraneWaitingCover* self) {
  if (self->draw_tick != 0) gtk_widget_remove_tick_callback(GTK_WIDGET(self), self->draw_tick);
  self->draw_tick = 0;
}

void QueueStripDraw(VeltraneWaitingCover* self) {
  if (GtkWidget* strip = StripOf(self)) gtk_widget_queue_draw(strip);
}

void ShowBlank(VeltraneWaitingCover* self) {
  GtkLabel* label = GTK_LABEL(self->label);
  if (*gtk_label_get_text(label) != '\0') gtk_label_set_text(label, "");
  if (gtk_widget_has_css_class(GTK_WIDGET(self), "waiting")) {
    gtk_widget_remove_css_class(GTK_WIDGET(self), "waiting");
  }
}

gboolean ShowWaitingLine(gpointer data) {
  auto* self = static_cast<VeltraneWaitingCover*>(data);
  self->grace_source = 0;
  gtk_widget_add_css_class(GTK_WIDGET(self), "waiting");
  gtk_label_set_text(GTK_LABEL(self->label), veltrane::kWaitingLine);
  return G_SOURCE_REMOVE;
}

gboolean Uncover(gpointer data) {
  auto* self = static_cast<VeltraneWaitingCover*>(data);
  self->uncover_source = 0;
  StopDrawTick(self);
  self->shown = FALSE;
  TellStrip(self);
  QueueStripDraw(self);
  // Blank again while nobody sees it, ready for the next press.
  ShowBlank(self);
  return G_SOURCE_REMOVE;
}

void UncoverSoon(VeltraneWaitingCover* self, guint delay_milliseconds) {
  g_clear_handle_id(&self->uncover_source, g_source_remove);
  self->uncover_source = g_timeout_add(delay_milliseconds, Guarded<&Uncover>, self);
}

gboolean CountFrame(GtkWidget* widget, GdkFrameClock*, gpointer) {
  auto* self = VELTRANE_WAITING_COVER(widget);
  if (--self->frames_before_cover > 0) return G_SOURCE_CONTINUE;
  self->draw_tick = 0;
  QueueStripDraw(self);
  return G_SOURCE_REMOVE;
}

// GTK paints a frame straight after a press. A cover drawn on it would hold WebKit's question
// about the press's load, and so the request, for as long as the paint takes; so the cover waits
// until WebKit has been let to start the load, or for the frame after, whichever comes first.
void CoverOnSecondFrame(VeltraneWaitingCover* self) {
  StopDrawTick(self);
  self->frames_before_cover = 2;
  self->draw_tick =
      gtk_widget_add_tick_callback(GTK_WIDGET(self), Guarded<&CountFrame>, nullptr, nullptr);
}

void OnStripDrawn(VeltraneClipFrame*, gpointer data) {
  auto* self = static_cast<VeltraneWaitingCover*>(data);
  self->drawn_since_commit = TRUE;
  TellStrip(self);
  // This picture shows the answer without the cover already.
  if (self->answered && self->shown) UncoverSoon(self, 0);
}

void Dispose(GObject* object) {
  VeltraneWaitingCover* self = VELTRANE_WAITING_COVER(object);
  StopDrawTick(self);
  g_clear_handle_id(&self->grace_source, g_source_remove);
  g_clear_handle_id(&self->uncover_source, g_source_remove);
  g_clear_pointer(&self->label, gtk_widget_unparent);
  delete std::exchange(self->style, nullptr);
  G_OBJECT_CLASS(veltrane_waiting_cover_parent_class)->dispose(object);
}

}  // namespace

static void veltrane_waiting_cover_class_init(VeltraneWaitingCoverClass* klass) {
  G_OBJECT_CLASS(klass)->dispose = Dispose;
  gtk_widget_class_set_layout_manager_type(GTK_WIDGET_CLASS(klass), GTK_TYPE_BIN_LAYOUT);
}

static void veltrane_waiting_cover_init(VeltraneWaitingCover* self) {
  GtkWidget* widget = GTK_WIDGET(self);
  self->drawn_since_commit = TRUE;
  self->style = new veltrane::DisplayStyle();
  gtk_widget_set_name(widget, "WaitingCover");
  gtk_widget_add_css_class(widget, "waiting-cover");
  self->label = gtk_label_new(nullptr);
  GtkLabel* label = GTK_LABEL(self->label);
  gtk_label_set_xalign(label, 0);
  gtk_label_set_ellipsize(label, PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(label, TRUE);
  gtk_widget_set_parent(self->label, widget);
  // Drawn only: a screen reader hears what the strip shows once it shows it, and the strip's
  // description is emptied as its next load starts.
  veltrane::accessible::Hide(widget);
  veltrane::accessible::Hide(self->label);
}

VeltraneWaitingCover* veltrane_waiting_cover_new(VeltraneClipFrame* strip) {
  auto* self = VELTRANE_WAITING_COVER(g_object_new(VELTRANE_TYPE_WAITING_COVER, nullptr));
  // Laid out always and drawn only while it covers, so that a press changes nothing but the
  // frame's next picture.
  veltrane_clip_frame_set_cover(strip, GTK_WIDGET(self));
  veltrane::ConnectObject<&OnStripDrawn>(strip, "child-drawn", self);
  TellStrip(self);
  return self;
}

void veltrane_waiting_cover_scale_to(VeltraneWaitingCover* self, int xft_dpi) {
  g_return_if_fail(VELTRANE_IS_WAITING_COVER(self));
  self->style->Load(CoverCss(xft_dpi));
}

void veltrane_waiting_cover_set_awaiting(VeltraneWaitingCover* self, gboolean awaiting) {
  g_return_if_fail(VELTRANE_IS_WAITING_COVER(self));
  if (Disposed(self)) return;
  g_clear_handle_id(&self->grace_source, g_source_remove);
  self->answered = !awaiting;
  if (awaiting) {
    g_clear_handle_id(&self->uncover_source, g_source_remove);
    ShowBlank(self);
    self->shown = TRUE;
    TellStrip(self);
    CoverOnSecondFrame(self);
    self->grace_source =
        g_timeout_add(veltrane::kWaitingGraceMilliseconds, Guarded<&ShowWaitingLine>, self);
  } else {
    TellStrip(self);
    UncoverSoon(self, self->drawn_since_commit ? 0 : kLongestWaitForPicture);
  }
}

void veltrane_waiting_cover_load_changed(VeltraneWaitingCover* self, WebKitLoadEvent event) {
  g_return_if_fail(VELTRANE_IS_WAITING_COVER(self));
  if (Disposed(self)) return;
  if (event == WEBKIT_LOAD_STARTED && self->draw_tick != 0) {
    StopDrawTick(self);
    QueueStripDraw(self);
  }
  if (event == WEBKIT_LOAD_COMMITTED) {
    self->drawn_since_commit = FALSE;
    TellStrip(self);
  }
}
