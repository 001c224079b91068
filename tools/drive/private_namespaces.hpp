#pragma once

#include <string>
#include <vector>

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

// Makes the rest of the process PID 1 of a PID namespace of its own, with a /proc of its own:
// whatever it starts (a desktop's daemons, and what they start in turn) ends with it, even when
// it is killed, and none of it outlives the test. Call after EnterPrivateNamespaces, before any
// thread: forks, and returns in the child; the parent only waits, and exits as the child does.
void EnterOwnPidNamespace();

// Gives the session of a desktop that the test starts a /run and a /tmp of its own, empty, in
// this process's mount namespace (entered already): no logind or system bus of the machine's
// shows through /run, and the X servers it starts count their displays from :0 up in a /tmp
// where no other run keeps lock files. The folders under /tmp in `kept` (the build tree, this
// run's folder) stay where they are. Throws with the kernel's reason.
void CoverRunAndTmp(const std::vector<std::string>& kept);

}  // namespace veltrane::e2e
