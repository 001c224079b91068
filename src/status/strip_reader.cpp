#include "status/strip_reader.hpp"

#include <glibmm/ustring.h>
#include <jsc/jsc.h>

namespace veltrane {

namespace {

// The page's text as it reads on screen, its white space folded.
constexpr const char* kReadText =
    "(document.body ? document.body.innerText : '').replace(/\\s+/g, ' ').trim()";
constexpr const char* kReaderWorld = "veltrane-strip-reader";
// A reply is a line or two; a page far longer is cut.
constexpr Glib::ustring::size_type kLongestText = 500;

}  // namespace

StripReader::StripReader(WebKitWebView* view, std::function<void(const std::string&)> on_text)
    : m_view(view), m_on_text(std::move(on_text)) {
  m_load_changed_id = g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
}

StripReader::~StripReader() {
  if (m_reading) g_cancellable_cancel(m_reading.get());
  g_signal_handler_disconnect(m_view, m_load_changed_id);
}

void StripReader::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* reader = static_cast<StripReader*>(self);
  if (event != WEBKIT_LOAD_STARTED && event != WEBKIT_LOAD_FINISHED) return;
  if (reader->m_reading) g_cancellable_cancel(reader->m_reading.get());
  reader->m_reading.reset();
  if (event == WEBKIT_LOAD_STARTED) {
    reader->m_on_text("");
    return;
  }
  reader->m_reading.reset(g_cancellable_new());
  webkit_web_view_evaluate_javascript(view, kReadText, -1, kReaderWorld, nullptr,
                                      reader->m_reading.get(), &StripReader::OnRead, reader);
}

void StripReader::OnRead(GObject* view, GAsyncResult* result, gpointer self) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    // Cancelled (the reader may be gone), or the page gave no text: nothing to hand on.
    g_error_free(error);
    return;
  }
  const GObjectPtr<JSCValue> owned(value);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  Glib::ustring read(text);
  g_free(text);
  if (read.size() > kLongestText) read = read.substr(0, kLongestText) + "…";
  auto* reader = static_cast<StripReader*>(self);
  reader->m_reading.reset();
  reader->m_on_text(read);
}

}  // namespace veltrane
