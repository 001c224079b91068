// Runs a command in namespaces of its own (a loopback network and a folder of X sockets), for
// test programs that cannot enter them themselves: one that links WebKit already has a thread of
// JavaScriptCore's at its start, and the kernel gives a process with threads no user namespace.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "private_namespaces.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s COMMAND [ARGUMENT...]\n", argv[0]);
    return 2;
  }
  // The build lists the tests, which needs no namespaces: a machine that gives none still builds.
  const bool listing = std::any_of(argv + 2, argv + argc, [](const char* argument) {
    return std::strcmp(argument, "--gtest_list_tests") == 0;
  });
  try {
    if (!listing) veltrane::e2e::EnterPrivateNamespaces();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  execvp(argv[1], argv + 1);
  std::fprintf(stderr, "cannot run %s: %s\n", argv[1], std::strerror(errno));
  return 127;
}
