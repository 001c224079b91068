#include "status/answer/encoding_check.hpp"

#include <libsoup/soup.h>

#include <string_view>
#include <utility>

#include "glib/guarded.hpp"
#include "status/answer/reply_encoding.hpp"

namespace veltrane {

namespace {

// The kinds that the view reads as text in an encoding; a picture has none.
bool IsText(const char* mime_type) {
  const std::string_view type = mime_type == nullptr ? "" : mime_type;
  return type == "text/html" || type == "text/plain" || type == "application/xhtml+xml";
}

}  // namespace

void EncodingCheck::Start(std::function<void(bool)> done) {
  Cancel();
  WebKitWebResource* resource = webkit_web_view_get_main_resource(m_view);
  WebKitURIResponse* response =
      resource == nullptr ? nullptr : webkit_web_resource_get_response(resource);
  if (response == nullptr || !IsText(webkit_uri_response_get_mime_type(response))) {
    return done(false);
  }
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* content_type =
      headers == nullptr ? nullptr : soup_message_headers_get_one(headers, "Content-Type");
  m_content_type = content_type == nullptr ? "" : content_type;
  // Most replies say their encoding in the header: their bytes need not be fetched.
  if (IsLabelled(m_content_type, "")) return done(false);
  m_mime_type = webkit_uri_response_get_mime_type(response);
  m_done = std::move(done);
  m_running.reset(g_cancellable_new());
  webkit_web_resource_get_data(resource, m_running.get(), Guarded<&EncodingCheck::OnData>, this);
}

void EncodingCheck::Cancel() {
  if (m_running) g_cancellable_cancel(m_running.get());
  m_running.reset();
  m_done = nullptr;
}

void EncodingCheck::Finish(bool shown_again) {
  m_running.reset();
  // Emptied before the call, so that a callback starting another check does not lose the one it
  // has just stored.
  std::exchange(m_done, nullptr)(shown_again);
}

void EncodingCheck::OnData(GObject* resource, GAsyncResult* result, gpointer self) {
  g_autoptr(GError) error = nullptr;
  gsize length = 0;
  guchar* data =
      webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &length, &error);
  if (data == nullptr) {
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    // Cancelled, the check and perhaps its owner are gone; otherwise the reply stays as read.
    if (!cancelled) static_cast<EncodingCheck*>(self)->Finish(false);
    return;
  }
  g_autoptr(GBytes) bytes = g_bytes_new_take(data, length);
  auto* check = static_cast<EncodingCheck*>(self);
  const std::string_view body(reinterpret_cast<const char*>(data), length);
  const auto encoding = EncodingToShowAgainIn(check->m_content_type, body);
  check->Finish(encoding.has_value());
  if (encoding) {
    check->m_guard.ShowingAgainComing(check->m_view);
    webkit_web_view_load_bytes(check->m_view, bytes, check->m_mime_type.c_str(), encoding->c_str(),
                               webkit_web_resource_get_uri(WEBKIT_WEB_RESOURCE(resource)));
  }
}

}  // namespace veltrane
