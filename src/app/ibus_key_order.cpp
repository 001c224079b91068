#include "app/ibus_key_order.hpp"

#include <glib.h>

namespace veltrane {

void KeepTypedKeysInOrder() { g_setenv("IBUS_ENABLE_SYNC_MODE", "1", TRUE); }

}  // namespace veltrane
