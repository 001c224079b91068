// The window on an X screen as narrow as a phone's: GDK tells the monitor's width from RandR,
// and the form takes all of it, every box, font and the strip's band alike.
#include <gtest/gtest.h>

#include "accessibility_client.hpp"
#include "program_fixture.hpp"
#include "text_size_expectations.hpp"

namespace veltrane::e2e {
namespace {

class NarrowScreenE2E : public ProgramE2E {
 protected:
  // Before SetUp starts the stand-in's threads: the client sets the process's environment.
  NarrowScreenE2E() : ProgramE2E("360x720x24"), at(bus.address(), display.name()) {}

  void SetUp() override {
    StartWith(Announcement::kStripFixture);
    ASSERT_TRUE(at.WaitForApplication(program->pid(), 20s)) << "the program never registered";
  }

  AccessibilityClient at;
};

TEST_F(NarrowScreenE2E, OnX11TheFormIsAsWideAsTheScreen) {
  const TextSizeLayout layout = TextSizeLayout::AcrossWidth(360);
  std::optional<Screenshot> shot;
  ASSERT_TRUE(PollUntil(
      [&] {
        shot.emplace(program->Shoot("narrow"));
        return shot->width() == layout.client.width && shot->height() == layout.client.height &&
               BoundsOf(*shot, kFixtureLast, 60, Box{0, 0, shot->width(), shot->height()}).count >
                   0;
      },
      20s, 100ms))
      << "the window is " << shot->width() << " × " << shot->height() << ", not "
      << layout.client.width << " × " << layout.client.height;
  ASSERT_TRUE(ClientAreaComesTo(at, program->pid(), layout));
  ExpectControlsWhereTheTablePutsThem(at.Tree(program->pid()), layout);
  ExpectFieldOutlines(*shot, layout, 1);
  ExpectStripBand(*shot, layout, 1);
  ExpectCaptionInkInsideBoxes(*shot, layout, 1);
}

}  // namespace
}  // namespace veltrane::e2e
