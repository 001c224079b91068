#pragma once

#include <glib.h>

#include <functional>
#include <utility>

#include "glib/escaped_failure.hpp"

namespace veltrane {

// Work for the main loop once it is idle, dropped if its owner goes first. A failure that the
// work lets escape goes to HandleEscapedFailure.
class IdleWork {
 public:
  IdleWork() = default;
  ~IdleWork() { g_clear_handle_id(&m_source, g_source_remove); }
  IdleWork(const IdleWork&) = delete;
  IdleWork& operator=(const IdleWork&) = delete;

  // In place of any work still pending.
  void Start(std::function<void()> work) {
    g_clear_handle_id(&m_source, g_source_remove);
    m_work = std::move(work);
    m_source = g_idle_add(&IdleWork::Run, this);
  }
  void Cancel() { g_clear_handle_id(&m_source, g_source_remove); }
  bool Pending() const { return m_source != 0; }

 private:
  static gboolean Run(gpointer self) {
    auto* idle = static_cast<IdleWork*>(self);
    idle->m_source = 0;
    // The work may start the next.
    const std::function<void()> work = std::exchange(idle->m_work, nullptr);
    try {
      work();
    } catch (...) {
      HandleEscapedFailure();
    }
    return G_SOURCE_REMOVE;
  }

  guint m_source = 0;
  std::function<void()> m_work;
};

}  // namespace veltrane
