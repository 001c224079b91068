// A source started through MainLoopSource: removed when its owner goes, replaced when started
// anew, forgotten once it has run, and never letting an exception into GLib's C frames. The
// main loop is this test's own context; nothing here waits on the clock but the loop itself.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "glib/glib_source.hpp"

namespace veltrane {
namespace {

struct Owner {
  int runs = 0;
  int looks_left = 0;
  MainLoopSource source;

  static void Once(gpointer self) { ++static_cast<Owner*>(self)->runs; }
  static void OnceAndAgain(gpointer self) {
    auto* owner = static_cast<Owner*>(self);
    EXPECT_FALSE(owner->source.Pending()) << "a source that has run is not pending";
    if (++owner->runs < 2) owner->source.StartIdle<&Owner::OnceAndAgain>(owner);
  }
  static gboolean Repeating(gpointer self) {
    auto* owner = static_cast<Owner*>(self);
    ++owner->runs;
    return --owner->looks_left > 0 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
  }
  static void Throwing(gpointer) { throw std::runtime_error("超时"); }
};

// Runs the default context until nothing is ready or `done` holds.
template <typename Done>
void RunUntil(Done done) {
  for (int i = 0; i < 1000 && !done(); ++i) g_main_context_iteration(nullptr, TRUE);
}

TEST(MainLoopSource, IsRemovedWhenItsOwnerGoesBeforeItRuns) {
  Owner kept;
  {
    Owner owner;
    owner.source.StartIdle<&Owner::Once>(&owner);
    kept.source.StartIdle<&Owner::Once>(&kept);
  }
  // Were the gone owner's source still there, it would write to the stack it left.
  RunUntil([&] { return kept.runs == 1; });
  EXPECT_FALSE(g_main_context_pending(nullptr)) << "the gone owner's source is still there";
}

TEST(MainLoopSource, StartedAnewTakesThePlaceOfTheOnePending) {
  Owner owner;
  owner.source.StartTimeout<&Owner::Once>(0, &owner);
  owner.source.StartIdle<&Owner::Once>(&owner);
  RunUntil([&] { return !owner.source.Pending(); });
  EXPECT_FALSE(g_main_context_pending(nullptr));
  EXPECT_EQ(owner.runs, 1);
}

TEST(MainLoopSource, AOnceCallbackMayStartTheNext) {
  Owner owner;
  owner.source.StartIdle<&Owner::OnceAndAgain>(&owner);
  RunUntil([&] { return owner.runs == 2 && !owner.source.Pending(); });
  EXPECT_EQ(owner.runs, 2);
  EXPECT_FALSE(owner.source.Pending());
}

TEST(MainLoopSource, ARepeatingCallbackRunsUntilItSaysRemoveAndIsThenForgotten) {
  Owner owner;
  owner.looks_left = 3;
  owner.source.StartTimeout<&Owner::Repeating>(0, &owner);
  RunUntil([&] { return !owner.source.Pending(); });
  EXPECT_EQ(owner.runs, 3);
  EXPECT_FALSE(g_main_context_pending(nullptr));
}

TEST(MainLoopSource, AnEscapingExceptionGoesToTheFailureHandler) {
  std::string what;
  SetEscapedFailureHandler([&what] {
    try {
      throw;
    } catch (const std::exception& error) {
      what = error.what();
    }
  });
  Owner owner;
  owner.source.StartTimeout<&Owner::Throwing>(0, &owner);
  RunUntil([&] { return !owner.source.Pending(); });
  SetEscapedFailureHandler(nullptr);
  EXPECT_EQ(what, "超时");
}

}  // namespace
}  // namespace veltrane
