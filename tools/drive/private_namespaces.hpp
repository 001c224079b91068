#pragma once

namespace veltrane::e2e {

// Where X servers put their socket files, whatever TMPDIR says.
inline constexpr const char* kXSocketFolder = "/tmp/.X11-unix";

// Gives this process what a test must not share with other runs on the machine, whoever runs
// them and from whatever namespaces:
// - a network of its own, with a loopback that no other process sees, so that the fixed port of
//   the stand-in is free;
// - a folder of X sockets of its own over /tmp/.X11-unix, so that no other X server can take
//   or remove the socket file of one of the test's displays, which a sandboxed web process
//   reaches its display through.
// An ordinary user gets them through a user namespace that maps the user to itself. Call before
// any thread starts; throws with the kernel's reason when it refuses.
void EnterPrivateNamespaces();

}  // namespace veltrane::e2e
