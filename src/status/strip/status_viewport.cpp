#include "status/strip/status_viewport.hpp"

#include "layout/pixels.hpp"
#include "status/assistive/accessible.hpp"

namespace veltrane {

namespace {
// In twips, relative to the container, as the window's layout gives them.
constexpr int kFrame1Width = 4215, kFrame1Height = 735;
constexpr int kFrame2Left = 120, kFrame2Top = 240, kFrame2Width = 3975, kFrame2Height = 375;
constexpr int kViewLeft = -120, kViewTop = -240, kViewWidth = 15480, kViewHeight = 2415;
// Where the border line and the caption of the group box lie.
constexpr int kBorderTop = 105, kCaptionLeft = 90;
}  // namespace

StatusViewport::StatusViewport(int xft_dpi, const std::string& service_base_address)
    : m_web_browser(service_base_address),
      m_Frame1(AdoptNew(gtk_fixed_new())),
      m_border(AdoptNew(gtk_frame_new(nullptr))),
      m_caption(AdoptNew(gtk_label_new("状态"))),
      m_Frame2(AdoptNew(veltrane_clip_frame_new())),
      // The strip holds its cover; so do we, for the view's events that we hand on to it.
      m_cover(VELTRANE_WAITING_COVER(
          g_object_ref(veltrane_waiting_cover_new(VELTRANE_CLIP_FRAME(m_Frame2.get()))))),
      m_layout(GTK_FIXED(m_Frame1.get()), xft_dpi) {
  gtk_widget_set_name(m_Frame1.get(), "Frame1");
  m_layout.Size(m_Frame1.get(), kFrame1Width, kFrame1Height);
  // A group box: the border runs through the middle of the caption, which sits on it.
  gtk_widget_set_can_target(m_border.get(), FALSE);
  gtk_widget_add_css_class(m_border.get(), "group-border");
  m_layout.Put(m_border.get(), {0, kBorderTop, kFrame1Width, kFrame1Height - kBorderTop});
  gtk_widget_set_name(m_caption.get(), "Frame1Caption");
  gtk_widget_add_css_class(m_caption.get(), "group-caption");
  m_layout.Put(m_caption.get(), kCaptionLeft, 0);

  // Beneath the strip, which is put in after it and covers it.
  const TwipsBox strip{kFrame2Left, kFrame2Top, kFrame2Width, kFrame2Height};
  m_layout.Put(m_status_bar_text.widget(), strip);

  auto* frame2 = VELTRANE_CLIP_FRAME(m_Frame2.get());
  gtk_widget_set_name(m_Frame2.get(), "Frame2");
  GtkWidget* view = m_web_browser.widget();
  gtk_widget_set_name(view, "WebBrowser1");
  veltrane_clip_frame_set_child(frame2, view);
  m_layout.Put(m_Frame2.get(), strip);
  m_layout.OnScale([frame2](int dpi) {
    veltrane_clip_frame_move_child(frame2, Pixels(kViewLeft, dpi), Pixels(kViewTop, dpi),
                                   Pixels(kViewWidth, dpi), Pixels(kViewHeight, dpi));
  });
  m_layout.OnScale([this](int dpi) { veltrane_waiting_cover_scale_to(m_cover.get(), dpi); });
  m_web_browser.SetAwaitingListener(
      [this](bool awaiting) { veltrane_waiting_cover_set_awaiting(m_cover.get(), awaiting); });

  // For a screen reader: the strip alone, a region named by the group box's caption that
  // carries the text of the page it shows, and says each new one. The group box and the frame
  // around the strip are only drawn, and unnamed, so that the caption is said once. The status
  // bar beneath holds the same text for "read status bar". Not a group: Orca 48 speaks a
  // group's description twice, as its text and as its description.
  accessible::Hide(m_border.get());
  accessible::Hide(m_caption.get());
  accessible::SetRole(view, GTK_ACCESSIBLE_ROLE_REGION);
  accessible::Name(view, gtk_label_get_text(GTK_LABEL(m_caption.get())));
  m_reader =
      std::make_unique<StripReader>(m_web_browser.view(), [this, view](const std::string& text) {
        accessible::Describe(view, text);
        m_status_bar_text.SetText(text);
        m_announcer.Say(text);
      });
  m_load_changed =
      Connect<&StatusViewport::OnLoadChanged>(m_web_browser.view(), "load-changed", this);
}

// The strip's one answer to each event of a load: the policy first (what the page may do, the
// answer owed to the press, the load to repeat), then the cover over the strip, then the reader
// of its text. The cover follows the answer, which may uncover it at the end of the load; the
// reader hears the text last, once everything that decides what the strip shows has.
void StatusViewport::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  auto* viewport = static_cast<StatusViewport*>(self);
  viewport->m_web_browser.LoadChanged(event);
  veltrane_waiting_cover_load_changed(viewport->m_cover.get(), event);
  viewport->m_reader->LoadChanged(event);
}

// Before any of the parts that the handler calls goes.
StatusViewport::~StatusViewport() { m_load_changed.Disconnect(); }

void StatusViewport::ScaleTo(int xft_dpi, double page_zoom) {
  webkit_web_view_set_zoom_level(m_web_browser.view(), page_zoom);
  m_layout.ScaleTo(xft_dpi);
}

void StatusViewport::ShowInStatusView(const std::string& address) {
  m_web_browser.LoadUri(address);
}

}  // namespace veltrane
