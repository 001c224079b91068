// A handler connected through Connect: it has the signal's own C signature, runs while its
// connection lives, goes with it, is safe when its object goes first, and never lets an
// exception into GLib's C frames. One connected through ConnectObject goes with the object it
// was connected for. Whether each signature fits its signal is signal_table_test's.
#include "glib/signal_connection.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "glib/gobject_ptr.hpp"

namespace veltrane {
namespace {

GObjectPtr<GSimpleAction> NewAction() {
  return GObjectPtr<GSimpleAction>(g_simple_action_new("call", nullptr));
}

// What the handlers below are connected for.
struct Owner {
  int runs = 0;
  SignalConnection connection;

  static void OnActivate(GSimpleAction*, GVariant*, gpointer self) {
    ++static_cast<Owner*>(self)->runs;
  }
  static void OnActivateToo(GSimpleAction* action, GVariant* parameter, gpointer self) {
    OnActivate(action, parameter, self);
  }
  static void OnActivateOnce(GSimpleAction*, GVariant*, gpointer self) {
    auto* owner = static_cast<Owner*>(self);
    owner->connection.Disconnect();
    ++owner->runs;
  }
  static void OnActivateThrowing(GSimpleAction*, GVariant*, gpointer) {
    throw std::runtime_error("浮点");
  }
};

void Activate(const GObjectPtr<GSimpleAction>& action) {
  g_action_activate(G_ACTION(action.get()), nullptr);
}

TEST(SignalConnection, TheHandlerRunsWhileItsOwnerLivesAndIsDisconnectedWhenItGoes) {
  const auto action = NewAction();
  Owner kept;
  {
    Owner owner;
    owner.connection = Connect<&Owner::OnActivate>(action.get(), "activate", &owner);
    kept.connection = Connect<&Owner::OnActivateToo>(action.get(), "activate", &kept);
    Activate(action);
    EXPECT_EQ(owner.runs, 1);
  }
  // Were the gone owner's handler still connected, it would write to the stack it left.
  Activate(action);
  EXPECT_EQ(kept.runs, 2);
  EXPECT_EQ(g_signal_handler_find(action.get(), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                  reinterpret_cast<gpointer>(Guarded<&Owner::OnActivate>), nullptr),
            0u)
      << "the handler of the owner that went is still connected";
}

TEST(SignalConnection, OutlivesItsObjectAndMovesWithoutRunningTwice) {
  auto action = NewAction();
  Owner owner;
  SignalConnection moved;
  {
    SignalConnection first = Connect<&Owner::OnActivate>(action.get(), "activate", &owner);
    moved = std::move(first);
    EXPECT_FALSE(first.Connected());
  }
  EXPECT_TRUE(moved.Connected()) << "the moved-from connection let go of nothing";
  Activate(action);
  EXPECT_EQ(owner.runs, 1);
  action.reset();
  EXPECT_FALSE(moved.Connected());
  moved.Disconnect();  // on an object already gone: nothing to do, and no warning
}

TEST(SignalConnection, AHandlerThatDisconnectsItselfFinishesItsRun) {
  const auto action = NewAction();
  Owner owner;
  owner.connection = Connect<&Owner::OnActivateOnce>(action.get(), "activate", &owner);
  Activate(action);
  Activate(action);
  EXPECT_EQ(owner.runs, 1);
}

// What a handler connected with its object counts on: a GObject of its own.
struct CountedRuns {
  static void OnActivate(GSimpleAction*, GVariant*, gpointer object) {
    auto* runs = static_cast<int*>(g_object_get_data(G_OBJECT(object), "runs"));
    ++*runs;
  }
};

TEST(ConnectObject, TheHandlerRunsWhileItsObjectLivesAndIsGoneWithIt) {
  const auto action = NewAction();
  int runs = 0;
  GObjectPtr<GObject> object(G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr)));
  g_object_set_data(object.get(), "runs", &runs);
  ConnectObject<&CountedRuns::OnActivate>(action.get(), "activate", object.get());
  Activate(action);
  EXPECT_EQ(runs, 1);
  object.reset();
  // Were the handler still connected, it would read the object that went.
  Activate(action);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(
      g_signal_handler_find(action.get(), G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                            reinterpret_cast<gpointer>(Guarded<&CountedRuns::OnActivate>), nullptr),
      0u)
      << "the handler of the object that went is still connected";
}

// The failure handler learns what escaped; the emission, and the handlers after, go on.
class EscapedFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEscapedFailureHandler([this] {
      try {
        throw;
      } catch (const std::exception& error) {
        what = error.what();
      }
    });
  }
  void TearDown() override { SetEscapedFailureHandler(nullptr); }

  std::string what;
};

TEST_F(EscapedFailure, AnExceptionEscapingAHandlerGoesToTheFailureHandlerAndNoFurther) {
  const auto action = NewAction();
  Owner owner;
  const SignalConnection throwing =
      Connect<&Owner::OnActivateThrowing>(action.get(), "activate", &owner);
  owner.connection = Connect<&Owner::OnActivate>(action.get(), "activate", &owner);
  Activate(action);
  EXPECT_EQ(what, "浮点");
  EXPECT_EQ(owner.runs, 1) << "the next handler was not run";
}

}  // namespace
}  // namespace veltrane
