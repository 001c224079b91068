// Entry point for tests that make real widgets: GTK and gtkmm are set up once, on the display
// that the test command provides. Listing the tests needs no display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (!::testing::GTEST_FLAG(list_tests)) {
    gtk_init();
    Gtk::init_gtkmm_internals();
  }
  return RUN_ALL_TESTS();
}
