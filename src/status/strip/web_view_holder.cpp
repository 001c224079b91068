#include "status/strip/web_view_holder.hpp"

#include <memory>
#include <string_view>

#include "status/answer/reply_encoding.hpp"
#include "status/memory/process_memory.hpp"

namespace veltrane {

namespace {

// A reply of one line arrives in well under this.
constexpr auto kStuckAfter = std::chrono::seconds(2);

// A page that starts a view transition makes WebKit composite even under the NEVER policy, and
// with GDK's GL or WebKit's DMA-BUF renderer off (as the program starts them) WebKit has
// nowhere to show that and the program ends. A line of text needs no transitions. WebKit 2.54
// no longer lists them as a feature to turn off; it ends the web process on such a page, and
// the strip's policy puts a notice in its place.
// A WebSocket, the requests of a service worker or a shared worker, and a preconnect (which
// looks its host's name up) never pass the guard module's hook (see guard/sending_rule.hpp),
// and a reply of one line has no use for them.
void TurnOffUnguardedFeatures(WebKitSettings* settings) {
  g_autoptr(WebKitFeatureList) features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string_view name = webkit_feature_get_identifier(feature);
    if (name == "ViewTransitions" || name == "CrossDocumentViewTransitions" ||
        name == "WebSocket" || name == "ServiceWorkers" || name == "SharedWorker" ||
        name == "LinkPreconnect" || name == "LinkPreconnectEarlyHints") {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
}

GObjectPtr<WebKitSettings> StripSettings() {
  GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  // The strip never goes back to a page, so keeping pages for it is waste.
  webkit_settings_set_enable_page_cache(settings.get(), FALSE);
  // Where a reply names no encoding (see reply_encoding.hpp).
  webkit_settings_set_default_charset(settings.get(), kUnlabelledReading);
  // One line of a reply needs no GPU compositing; software rendering keeps a GL stack out of
  // the web process (about 38 MB on the benchmark).
  webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  TurnOffUnguardedFeatures(settings.get());
  return settings;
}

// WebKit ends a web process that has grown past the strip's bound, and the strip then says that
// the reply was too large. This covers a page that grows long after it has loaded; while one
// loads, MemoryBound looks far more often. WebKit looks every 30 seconds, between tasks, as it
// does by default: each look costs the web process 7 to 17 ms of processor time, which a window
// that mostly waits should not spend every second.
GObjectPtr<WebKitWebContext> StripContext() {
  g_autoptr(WebKitMemoryPressureSettings) memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, kWebProcessMemoryLimitMegabytes);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(memory, 30.0);
  return GObjectPtr<WebKitWebContext>(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr)));
}

}  // namespace

WebViewHolder::WebViewHolder(const std::string& service_base_address)
    // Memory-only: the call address carries the password, and nothing may reach the disk.
    : m_session(webkit_network_session_new_ephemeral()),
      m_context(StripContext()),
      m_guard(m_context.get(), service_base_address) {
  const auto settings = StripSettings();
  m_view = AdoptNew(WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session",
                                                 m_session.get(), "web-context", m_context.get(),
                                                 "settings", settings.get(), nullptr)));
  m_policy = std::make_unique<StripPolicy>(m_view.get(), m_session.get(), m_guard);
}

WebViewHolder::~WebViewHolder() { m_policy.reset(); }

void WebViewHolder::LoadUri(const std::string& address) {
  // A web process busy with a page that takes this long (a reply that never ends, or one too
  // large to parse) would hold the new load back; a fresh process takes the load at once. One
  // that stops answering altogether is ended by the strip's policy already.
  const auto now = std::chrono::steady_clock::now();
  if (webkit_web_view_is_loading(m_view.get()) && now - m_load_started > kStuckAfter) {
    webkit_web_view_terminate_web_process(m_view.get());
  }
  m_load_started = now;
  // The first load is where WebKit sets its display up; the driver links meanwhile.
  m_gl_driver.StartOnce();
  m_policy->LoadAsked(address);
  m_guard.Load(m_view.get(), address);
}

}  // namespace veltrane
