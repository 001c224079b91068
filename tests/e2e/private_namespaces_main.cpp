// Each test process gets a loopback and a folder of X sockets of its own before it starts
// anything, so that the stand-in's fixed port, the program under test and its displays meet no
// other run on the machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

#include "desktop_driver.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) {
    try {
      veltrane::e2e::EnterPrivateNamespaces();
#ifdef VELTRANE_OWN_PID_NAMESPACE
      veltrane::e2e::EnterOwnPidNamespace();
#endif
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      return 1;
    }
  }
  return RUN_ALL_TESTS();
}
