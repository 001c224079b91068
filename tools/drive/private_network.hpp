#pragma once

namespace veltrane::e2e {

// Gives this process a network of its own, with a loopback that no other process sees, so that
// the fixed port of the stand-in is free whatever else runs on the machine. An ordinary user gets
// it through a user namespace that maps the user to itself. Call before any thread starts;
// throws with the kernel's reason when it refuses.
void EnterPrivateNetwork();

}  // namespace veltrane::e2e
