#include "status/web_view_holder.hpp"

namespace veltrane {

namespace {

constexpr guint kWebProcessMemoryLimitMb = 384;

GObjectPtr<WebKitSettings> StripSettings() {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  // The strip never goes back to a page, so keeping pages for it is waste.
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);
  // One line of a reply needs no GPU compositing; software rendering keeps a GL stack out of
  // the web process (about 38 MB on the benchmark).
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

// A page that grows the web process past this is ended by WebKit; the next load starts afresh.
GObjectPtr<WebKitWebContext> StripContext() {
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMb);
  webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  GObjectPtr<WebKitWebContext> context(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr)));
  webkit_memory_pressure_settings_free(memory);
  return context;
}

}  // namespace

WebViewHolder::WebViewHolder()
    // Memory-only: the call address carries the password, and nothing may reach the disk.
    : m_session(webkit_network_session_new_ephemeral()), m_context(StripContext()) {
  const auto settings = StripSettings();
  m_view = AdoptNew(WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "network-session", m_session.get(),
      "settings", settings.get(), nullptr)));
  m_widget = Glib::wrap(GTK_WIDGET(m_view.get()));
  m_policy = std::make_unique<StripPolicy>(m_view.get(), m_session.get());
}

void WebViewHolder::LoadUri(const std::string& address) {
  // A web process stuck on a page (a reply that never ends, say) would hold the new load back.
  if (!webkit_web_view_get_is_web_process_responsive(m_view.get())) {
    webkit_web_view_terminate_web_process(m_view.get());
  }
  webkit_web_view_load_uri(m_view.get(), address.c_str());
}

}  // namespace veltrane
