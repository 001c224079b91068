// The window holds what it shows: destroying it, as closing it does, lets go of its Form1, its
// controls and its view, in whatever order they hold one another.

#include <gtest/gtest.h>

#include "form1_fixture.hpp"

namespace veltrane::testing {
namespace {

TEST(Form1Window, DestroyedItLetsGoOfItsFormItsControlsAndItsView) {
  VeltraneForm1* window =
      NewForm1(OfflineSettings(), std::make_unique<PinnedFraction>(0.5f), [] {});
  Form1* form = Form1Of(window);
  ASSERT_NE(form, nullptr);
  gpointer view = form->status().web_view();
  gpointer button = form->ControlNamed("Command2");
  gpointer strip = form->ControlNamed("Frame2");
  gpointer gone_window = window;
  for (gpointer* object : {&view, &button, &strip, &gone_window}) {
    g_object_add_weak_pointer(G_OBJECT(*object), object);
  }
  gtk_window_present(GTK_WINDOW(window));
  ASSERT_TRUE(WaitUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));

  gtk_window_destroy(GTK_WINDOW(window));
  EXPECT_EQ(button, nullptr) << "a button outlived its window";
  EXPECT_EQ(strip, nullptr) << "the strip outlived its window";
  EXPECT_EQ(gone_window, nullptr) << "something still holds the window";
  EXPECT_TRUE(WaitUntil([&] { return view == nullptr; })) << "the view outlived its window";
  for (gpointer* object : {&view, &button, &strip, &gone_window}) {
    if (*object != nullptr) g_object_remove_weak_pointer(G_OBJECT(*object), object);
  }
}

// As the program's start-up holds it: closed by its user, then destroyed again as the program
// ends, it keeps its form while it is held, and goes once, with no warning.
TEST(Form1Window, ClosedAndThenDestroyedAgainItGoesWhenLetGo) {
  VeltraneForm1* window =
      NewForm1(OfflineSettings(), std::make_unique<PinnedFraction>(0.5f), [] {});
  gpointer gone_window = window;
  g_object_add_weak_pointer(G_OBJECT(window), &gone_window);
  g_object_ref(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_window_close(GTK_WINDOW(window));
  ASSERT_NE(Form1Of(window), nullptr) << "the form went while the window was held";
  EXPECT_EQ(Form1Of(window)->TextOf("Text5"), "1359");
  gtk_window_destroy(GTK_WINDOW(window));
  g_object_unref(window);
  EXPECT_EQ(gone_window, nullptr) << "something still holds the window";
  if (gone_window != nullptr) g_object_remove_weak_pointer(G_OBJECT(window), &gone_window);
}

}  // namespace
}  // namespace veltrane::testing
