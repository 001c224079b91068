#pragma once

namespace veltrane {

// Has IBus answer each key before the window takes the next one. IBus 1.5.27 (Debian 12)
// answers GTK 4's keys asynchronously by default, and a key that it answers late is passed by
// the keys behind it: digits typed quickly, or while the window is busy, reach the number field
// out of order, and a call would go to a wrong number. Newer IBus answers in order. Set over
// whatever the session set, for the program's own process only; the programs it starts get the
// environment as it was found. Call first thing in main, before any thread.
void KeepTypedKeysInOrder();

}  // namespace veltrane
