#pragma once

#include <webkit/webkit.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "glib/gobject_ptr.hpp"
#include "status/guard/strip_guard.hpp"
#include "status/strip/gl_driver_preload.hpp"
#include "status/strip/strip_policy.hpp"

namespace veltrane {

// Owns the one WebKitWebView of the window, the memory-only session behind it and the context
// whose web processes it uses.
class WebViewHolder {
 public:
  explicit WebViewHolder(const std::string& service_base_address);
  WebViewHolder(const WebViewHolder&) = delete;
  WebViewHolder& operator=(const WebViewHolder&) = delete;
  // The policy goes first, as it disconnects from the view, whatever order the members go in.
  ~WebViewHolder();

  GtkWidget* widget() const { return GTK_WIDGET(m_view.get()); }
  WebKitWebView* view() const { return m_view.get(); }
  void LoadUri(const std::string& address);
  // See StripPolicy::LoadChanged.
  void LoadChanged(WebKitLoadEvent event) { m_policy->LoadChanged(event); }
  // See StripPolicy::SetAwaitingListener.
  void SetAwaitingListener(std::function<void(bool)> listener) {
    m_policy->SetAwaitingListener(std::move(listener));
  }

 private:
  GObjectPtr<WebKitNetworkSession> m_session;
  GObjectPtr<WebKitWebContext> m_context;
  StripGuard m_guard;  // before the view: its web process is given the guard at its start
  GObjectPtr<WebKitWebView> m_view;
  std::unique_ptr<StripPolicy> m_policy;
  std::chrono::steady_clock::time_point m_load_started;
  GlDriverPreload m_gl_driver;
};

}  // namespace veltrane
