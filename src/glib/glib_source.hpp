#pragma once

#include <glib.h>

#include <type_traits>

#include "glib/guarded.hpp"

namespace veltrane {

// One idle or timeout source of the main loop, removed when this goes or is started anew. Its
// callback takes the data given at the start. A `void` callback runs once, and the source is
// forgotten before it runs, so that it may start the next or let its owner go. A `gboolean`
// one runs until it returns G_SOURCE_REMOVE, and may not let its owner go. An exception
// escaping either goes to HandleEscapedFailure.
class MainLoopSource {
 public:
  MainLoopSource() = default;
  ~MainLoopSource() { Stop(); }
  MainLoopSource(const MainLoopSource&) = delete;
  MainLoopSource& operator=(const MainLoopSource&) = delete;

  template <auto Callback>
  void StartIdle(gpointer data) {
    Stop();
    m_data = data;
    m_id = g_idle_add(&MainLoopSource::Run<Callback>, this);
  }
  template <auto Callback>
  void StartTimeout(guint milliseconds, gpointer data) {
    Stop();
    m_data = data;
    m_id = g_timeout_add(milliseconds, &MainLoopSource::Run<Callback>, this);
  }
  void Stop() { g_clear_handle_id(&m_id, g_source_remove); }
  bool Pending() const { return m_id != 0; }

 private:
  template <auto Callback>
  static gboolean Run(gpointer self) {
    auto* source = static_cast<MainLoopSource*>(self);
    using Result = decltype(Callback(nullptr));
    if constexpr (std::is_void_v<Result>) {
      source->m_id = 0;
      Guarded<Callback>(source->m_data);
      return G_SOURCE_REMOVE;
    } else {
      static_assert(std::is_same_v<Result, gboolean>, "a source's callback returns gboolean");
      const guint id = source->m_id;
      const gboolean again = Guarded<Callback>(source->m_data);
      // Unless the callback stopped it, or started another in its place.
      if (again == G_SOURCE_REMOVE && source->m_id == id) source->m_id = 0;
      return again;
    }
  }

  guint m_id = 0;
  gpointer m_data = nullptr;
};

}  // namespace veltrane
