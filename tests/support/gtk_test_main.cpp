// Entry point for tests that make real widgets: GTK is set up once, on an Xvfb display and a
// session bus of this process's own. Listing the tests needs neither.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>

#include "desktop_driver.hpp"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();

  const auto display = std::make_unique<veltrane::e2e::VirtualDisplay>();
  const auto bus = std::make_unique<veltrane::e2e::SessionBus>(display->name());
  // Before GTK starts any thread.
  g_setenv("DISPLAY", display->name().c_str(), TRUE);
  g_setenv("GDK_BACKEND", "x11", TRUE);
  for (const auto& [key, value] : bus->Environment()) g_setenv(key.c_str(), value.c_str(), TRUE);
  g_unsetenv("WAYLAND_DISPLAY");
  gtk_init();
  // As g_test_init makes them: a warning or critical ends the test run, named by its message.
  g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_WARNING |
                                                     G_LOG_LEVEL_CRITICAL));
  return RUN_ALL_TESTS();
}
