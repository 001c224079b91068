// A handler connected through Connect: it runs while its connection lives, goes with it, is safe
// when its object goes first, and never lets an exception into GLib's C frames.
#include "glib/signal_connection.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "glib/gobject_ptr.hpp"

namespace veltrane {
namespace {

using Activate = void(GSimpleAction*, GVariant*);

GObjectPtr<GSimpleAction> NewAction() {
  return GObjectPtr<GSimpleAction>(g_simple_action_new("call", nullptr));
}

TEST(SignalConnection, TheHandlerRunsWhileItsConnectionLivesAndIsFreedWithIt) {
  const auto action = NewAction();
  int runs = 0;
  const auto token = std::make_shared<int>(0);
  {
    const SignalConnection connection = Connect<Activate>(
        action.get(), "activate", [&runs, token](GSimpleAction*, GVariant*) { ++runs; });
    g_action_activate(G_ACTION(action.get()), nullptr);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(token.use_count(), 2) << "the handler is held by the connection";
  }
  g_action_activate(G_ACTION(action.get()), nullptr);
  EXPECT_EQ(runs, 1) << "disconnected with its connection";
  EXPECT_EQ(token.use_count(), 1) << "the handler was freed";
}

TEST(SignalConnection, OutlivesItsObjectAndMovesWithoutRunningTwice) {
  auto action = NewAction();
  int runs = 0;
  SignalConnection moved;
  {
    SignalConnection first =
        Connect<Activate>(action.get(), "activate", [&runs](GSimpleAction*, GVariant*) { ++runs; });
    moved = std::move(first);
    EXPECT_FALSE(first.Connected());
  }
  EXPECT_TRUE(moved.Connected()) << "the moved-from connection let go of nothing";
  g_action_activate(G_ACTION(action.get()), nullptr);
  EXPECT_EQ(runs, 1);
  action.reset();
  EXPECT_FALSE(moved.Connected());
  moved.Disconnect();  // on an object already gone: nothing to do, and no warning
}

TEST(SignalConnection, AHandlerThatDisconnectsItselfFinishesItsRun) {
  const auto action = NewAction();
  int runs = 0;
  SignalConnection connection;
  connection = Connect<Activate>(action.get(), "activate", [&](GSimpleAction*, GVariant*) {
    connection.Disconnect();
    ++runs;
  });
  g_action_activate(G_ACTION(action.get()), nullptr);
  g_action_activate(G_ACTION(action.get()), nullptr);
  EXPECT_EQ(runs, 1);
}

TEST(SignalConnection, AnEscapingExceptionGoesToTheFailureHandlerAndNoFurther) {
  const auto action = NewAction();
  std::string what;
  SetEscapedFailureHandler([&what] {
    try {
      throw;
    } catch (const std::exception& error) {
      what = error.what();
    }
  });
  const SignalConnection connection =
      Connect<Activate>(action.get(), "activate",
                        [](GSimpleAction*, GVariant*) { throw std::runtime_error("浮点"); });
  g_action_activate(G_ACTION(action.get()), nullptr);
  SetEscapedFailureHandler(nullptr);
  EXPECT_EQ(what, "浮点");
}

}  // namespace
}  // namespace veltrane
