#include "status/web_view_holder.hpp"

namespace veltrane {

namespace {

GObjectPtr<WebKitSettings> StripSettings() {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  // The strip never plays media or keeps pages for going back.
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);
  return settings;
}

}  // namespace

WebViewHolder::WebViewHolder()
    // Memory-only: the call address carries the password, and nothing may reach the disk.
    : m_session(webkit_network_session_new_ephemeral()) {
  const auto settings = StripSettings();
  m_view = AdoptNew(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                                 m_session.get(), "settings", settings.get(),
                                                 nullptr)));
  m_widget = Glib::wrap(GTK_WIDGET(m_view.get()));
  m_policy = std::make_unique<StripPolicy>(m_view.get(), m_session.get());
}

void WebViewHolder::LoadUri(const std::string& address) {
  webkit_web_view_load_uri(m_view.get(), address.c_str());
}

}  // namespace veltrane
