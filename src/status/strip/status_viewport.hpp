#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>

#include "glib/gobject_ptr.hpp"
#include "glib/signal_connection.hpp"
#include "layout/clip_frame.hpp"
#include "layout/twips_layout.hpp"
#include "status/assistive/polite_announcer.hpp"
#include "status/assistive/status_bar_text.hpp"
#include "status/assistive/strip_reader.hpp"
#include "status/strip/waiting_cover.hpp"
#include "status/strip/web_view_holder.hpp"

namespace veltrane {

// The captioned group box "状态" with its clipped HTML view. Only a strip about one line high of
// whatever page is loaded shows through; assistive technology gets the page's text as the
// strip's description.
class StatusViewport {
 public:
  // The view sends nothing to the service that no press asked for (see guard/sending_rule.hpp).
  StatusViewport(int xft_dpi, const std::string& service_base_address);
  ~StatusViewport();
  StatusViewport(const StatusViewport&) = delete;
  StatusViewport& operator=(const StatusViewport&) = delete;

  // The group box, which its owner places.
  GtkWidget* widget() const { return m_Frame1.get(); }
  // Every box of the group scales with the layout. WebKit scales the page by the desktop's text
  // size itself, and by `page_zoom` beyond it (a phone's width), so that the strip shows the
  // same band of it.
  void ScaleTo(int xft_dpi, double page_zoom);

  // Starts loading the address as the view's top-level page and returns at once.
  void ShowInStatusView(const std::string& address);

  GtkWidget* WebBrowser1() const { return m_web_browser.widget(); }
  GtkWidget* Frame2() const { return m_Frame2.get(); }
  WebKitWebView* web_view() const { return m_web_browser.view(); }

 private:
  friend struct SignalTable;  // holds each handler against its signal
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);

  WebViewHolder m_web_browser;
  GObjectPtr<GtkWidget> m_Frame1;
  GObjectPtr<GtkWidget> m_border;
  GObjectPtr<GtkWidget> m_caption;
  StatusBarText m_status_bar_text;
  GObjectPtr<GtkWidget> m_Frame2;
  GObjectPtr<VeltraneWaitingCover> m_cover;
  PoliteAnnouncer m_announcer{m_web_browser.widget()};
  std::unique_ptr<StripReader> m_reader;
  TwipsLayout m_layout;
  SignalConnection m_load_changed;
};

}  // namespace veltrane
