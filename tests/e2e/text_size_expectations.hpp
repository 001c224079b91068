#pragma once

// Where the window's boxes belong at a text size, worked out from the layout's twips as a user's
// ruler would (1440 to the inch), and the checks of a screenshot against them: the strip's band
// of the test pattern, and the captions' ink inside their boxes.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "accessibility_client.hpp"
#include "processes.hpp"
#include "screenshot.hpp"
#include "support/twips_at.hpp"

namespace veltrane::e2e {

// The test pattern's colours: the strip's region, the page around it, and a square in the
// strip's first (top-left) and last (bottom-right) corner, 6 CSS pixels each.
inline constexpr Rgb kFixtureStrip{0, 255, 0}, kFixturePage{0, 255, 255};
inline constexpr Rgb kFixtureFirst{0, 0, 255}, kFixtureLast{255, 255, 0};
inline constexpr Rgb kLabel5Colour{255, 128, 255}, kLabel6Colour{255, 0, 0};

using Box = AccessibleNode::Box;

using veltrane::testing::Across;
using veltrane::testing::At;

enum class Kind { kLabel, kField, kButton, kStrip };

struct ExpectedControl {
  const char* name;             // the layout's
  const char* accessible_name;  // what a screen reader calls it
  Kind kind;
  Box box;  // in the client area's logical pixels
};

struct TextSizeLayout {
  explicit TextSizeLayout(int dpi)
      : TextSizeLayout(dpi, [dpi](int twips) { return At(twips, dpi); }) {}
  // The form as wide as a screen of `width` logical pixels: its 4620 twips take them all, and
  // every other box scales with them.
  static TextSizeLayout AcrossWidth(int width) {
    // Twips × width / 4620, rounded to the nearest as At rounds.
    return TextSizeLayout(width * 1440 / 4620, [width](int twips) {
      const long long scaled = static_cast<long long>(twips) * width;
      return static_cast<int>(scaled >= 0 ? (scaled + 2310) / 4620 : -((-scaled + 2310) / 4620));
    });
  }

 private:
  TextSizeLayout(int dpi, const std::function<int(int)>& at) : dpi(dpi) {
    const auto across = [&at](int from, int length) { return at(from + length) - at(from); };
    const auto box = [&](int left, int top, int width, int height) {
      return Box{at(left), at(top), across(left, width), across(top, height)};
    };
    client = box(0, 0, 4620, 2790);
    // Frame2 in Frame1, and the view in Frame2: each level rounds its own offset.
    strip = Box{at(120) + at(120), at(1560) + at(240), across(120, 3975), across(240, 375)};
    controls = {
        {"Label1", "号码：", Kind::kLabel, box(720, 120, 855, 255)},
        {"Text1", "号码：", Kind::kField, box(1320, 120, 1695, 270)},
        {"Command1", "刷新", Kind::kButton, box(3240, 120, 855, 375)},
        {"Label2", "你的电话：", Kind::kLabel, box(360, 480, 975, 255)},
        {"Text2", "你的电话：", Kind::kField, box(1320, 480, 1695, 270)},
        {"Command2", "拨打", Kind::kButton, box(3240, 600, 855, 375)},
        {"Label3", "对方电话：", Kind::kLabel, box(360, 840, 975, 255)},
        {"Text3", "对方电话：", Kind::kField, box(1320, 840, 1695, 270)},
        {"Command3", "退出", Kind::kButton, box(3240, 1080, 855, 375)},
        {"Label4", "注册密码：", Kind::kLabel, box(360, 1200, 1095, 255)},
        {"Text4", "注册密码：", Kind::kField, box(1320, 1200, 1695, 270)},
        {"WebBrowser1", "状态", Kind::kStrip,
         Box{strip.x + at(-120), strip.y + at(-240), at(15480), at(2415)}},
        {"Label5", "更多免费资源、绿色软件请登陆", Kind::kLabel, box(120, 2450, 2895, 255)},
        {"Label6", "Veltrane综合社区", Kind::kLabel, box(3000, 2400, 1575, 375)},
    };
  }

 public:
  const ExpectedControl& Named(const std::string& name) const {
    return *std::find_if(controls.begin(), controls.end(),
                         [&](const ExpectedControl& c) { return c.name == name; });
  }

  int dpi;
  Box client;
  Box strip;
  std::vector<ExpectedControl> controls;
};

inline bool HasKind(const AccessibleNode& node, Kind kind) {
  switch (kind) {
    case Kind::kLabel: return node.role == "label" || node.role == "link";
    case Kind::kField:
      return node.role == "entry" || node.role == "text" || node.role == "password text";
    case Kind::kButton: return node.role == "push button" || node.role == "button";
    case Kind::kStrip: return true;
  }
  return false;
}

// The first node of the kind with the control's name, depth first: a field before its inner text.
inline std::optional<Box> BoxOf(const std::vector<AccessibleNode>& tree,
                                const ExpectedControl& control) {
  for (const AccessibleNode& node : tree) {
    if (node.name == control.accessible_name && HasKind(node, control.kind)) return node.extents;
  }
  return std::nullopt;
}

// The client area: the group named after the product that holds every control.
inline std::optional<Box> ClientAreaBox(const std::vector<AccessibleNode>& tree) {
  for (const AccessibleNode& node : tree) {
    if (node.name == "Veltrane免费网络电话" && node.role != "frame" && node.role != "application" &&
        node.role != "window") {
      return node.extents;
    }
  }
  return std::nullopt;
}

// Waits until AT-SPI gives the program's client area the size of the layout.
inline ::testing::AssertionResult ClientAreaComesTo(const AccessibilityClient& at, pid_t pid,
                                                    const TextSizeLayout& layout) {
  std::optional<Box> area;
  if (PollUntil(
          [&] {
            area = ClientAreaBox(at.Tree(pid));
            return area && area->width == layout.client.width &&
                   area->height == layout.client.height;
          },
          // Generous: a live change of the text size goes through the desktop's settings, the
          // shell and the toolkit, each slow on a loaded machine.
          std::chrono::seconds(60), std::chrono::milliseconds(100))) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the client area is "
         << (area ? std::to_string(area->width) + " × " + std::to_string(area->height) : "none")
         << "; wanted " << layout.client.width << " × " << layout.client.height;
}

// Each control where the table puts it, through AT-SPI. A toolkit may give a box's content, its
// padding and border taken off (GTK 4.8 does for fields and buttons): that box then lies inside
// the control's, about the same centre.
inline void ExpectControlsWhereTheTablePutsThem(const std::vector<AccessibleNode>& tree,
                                                const TextSizeLayout& layout) {
  const auto area = ClientAreaBox(tree);
  ASSERT_TRUE(area) << "no client area through AT-SPI";
  for (const ExpectedControl& control : layout.controls) {
    SCOPED_TRACE(control.name);
    const auto found = BoxOf(tree, control);
    ASSERT_TRUE(found) << "no node for it";
    const Box box{found->x - area->x, found->y - area->y, found->width, found->height};
    const Box& want = control.box;
    if (control.kind == Kind::kLabel || control.kind == Kind::kStrip) {
      EXPECT_EQ(box.x, want.x);
      EXPECT_EQ(box.y, want.y);
      EXPECT_EQ(box.width, want.width);
      EXPECT_EQ(box.height, want.height);
      continue;
    }
    EXPECT_TRUE(box.x >= want.x && box.y >= want.y && box.x + box.width <= want.x + want.width &&
                box.y + box.height <= want.y + want.height)
        << "[" << box.x << ", " << box.x + box.width << ") × [" << box.y << ", "
        << box.y + box.height << ") leaves [" << want.x << ", " << want.x + want.width << ") × ["
        << want.y << ", " << want.y + want.height << ")";
    EXPECT_NEAR(2 * box.x + box.width, 2 * want.x + want.width, 2) << "off centre across";
    EXPECT_NEAR(2 * box.y + box.height, 2 * want.y + want.height, 2) << "off centre down";
    EXPECT_GE(box.width, want.width * 8 / 10) << "far narrower than its box";
  }
}

struct Bounds {
  int left = 0, top = 0, right = 0, bottom = 0;  // [left, right) × [top, bottom)
  int count = 0;
};

inline Bounds BoundsOf(const Screenshot& shot, Rgb colour, int tolerance, Box within) {
  Bounds bounds{within.x + within.width, within.y + within.height, within.x, within.y, 0};
  for (int y = std::max(0, within.y); y < std::min(shot.height(), within.y + within.height); ++y) {
    for (int x = std::max(0, within.x); x < std::min(shot.width(), within.x + within.width); ++x) {
      if (!Near(shot.At(x, y), colour, tolerance)) continue;
      bounds.left = std::min(bounds.left, x);
      bounds.top = std::min(bounds.top, y);
      bounds.right = std::max(bounds.right, x + 1);
      bounds.bottom = std::max(bounds.bottom, y + 1);
      ++bounds.count;
    }
  }
  return bounds;
}

// A box of the layout in the screenshot's device pixels, the client area at `origin`.
inline Box OnScreen(Box box, int scale, Box origin = {}) {
  return Box{origin.x + box.x * scale, origin.y + box.y * scale, box.width * scale,
             box.height * scale};
}

// The fields' frames, drawn on the edge of their boxes, where the table puts the boxes, to the
// device pixel (or within `slack` of it). Text1 is left out: the focus ring is drawn over its
// frame.
inline void ExpectFieldOutlines(const Screenshot& shot, const TextSizeLayout& layout, int scale,
                                Box origin = {}, int slack = 0) {
  constexpr Rgb kFrame{0xb8, 0xb8, 0xb4};
  for (const char* name : {"Text2", "Text3", "Text4"}) {
    const Box box = OnScreen(layout.Named(name).box, scale, origin);
    const Bounds frame =
        BoundsOf(shot, kFrame, 12, Box{box.x - 3, box.y - 3, box.width + 6, box.height + 6});
    EXPECT_NEAR(frame.left, box.x, slack) << name;
    EXPECT_NEAR(frame.top, box.y, slack) << name;
    EXPECT_NEAR(frame.right, box.x + box.width, slack) << name;
    EXPECT_NEAR(frame.bottom, box.y + box.height, slack) << name;
  }
}

// The strip shows the pattern's band, CSS pixels 8 to 273 across and 16 to 41 down, whatever the
// text size: WebKit scales the page as the window scales the view's place. With a `slack` of
// device pixels, the band's edges may lie that far off, and the page show in that many lines
// along them.
inline void ExpectStripBand(const Screenshot& shot, const TextSizeLayout& layout, int scale,
                            Box origin = {}, int slack = 0) {
  const Box client = OnScreen(layout.client, scale, origin);
  const Box strip = OnScreen(layout.strip, scale, origin);
  const double css = scale * layout.dpi / 96.0;  // device pixels to a CSS pixel
  EXPECT_LE(BoundsOf(shot, kFixturePage, 40, client).count,
            slack * 2 * (strip.width + strip.height))
      << "the page shows outside its band";
  EXPECT_GE(BoundsOf(shot, kFixtureStrip, 40, strip).count, strip.width * strip.height * 8 / 10)
      << "the strip does not show the band";

  const Bounds first = BoundsOf(shot, kFixtureFirst, 60, client);
  EXPECT_NEAR(first.left, strip.x, slack) << "the band starts elsewhere across";
  EXPECT_NEAR(first.top, strip.y, slack) << "the band starts elsewhere down";
  EXPECT_NEAR(first.right - first.left, 6 * css, 1.5) << "the page is not scaled as the window";
  EXPECT_NEAR(first.bottom - first.top, 6 * css, 1.5) << "the page is not scaled as the window";

  const Bounds last = BoundsOf(shot, kFixtureLast, 60, client);
  EXPECT_NEAR(last.left, strip.x + (267 - 8) * css, 2) << "the band is not as wide as the strip";
  EXPECT_NEAR(last.top, strip.y + (35 - 16) * css, 2) << "the band is not as high as the strip";
  EXPECT_NEAR(last.right, strip.x + strip.width, slack)
      << "the strip's last column is not the band's";
  EXPECT_NEAR(last.bottom, strip.y + strip.height, slack)
      << "the strip's last row is not the band's";
}

inline bool Inside(int x, int y, Box box) {
  return x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height;
}

// No caption's ink leaves the box that the layout gives it: the dark type of Label1 to Label4 in
// the band left of the fields, and Label5's and Label6's own colours anywhere in the window.
inline void ExpectCaptionInkInsideBoxes(const Screenshot& shot, const TextSizeLayout& layout,
                                        int scale, Box origin = {}) {
  const auto on_screen = [&](const char* name) {
    return OnScreen(layout.Named(name).box, scale, origin);
  };
  const Box captions = OnScreen(
      Box{0, 0, layout.Named("Text1").box.x, layout.Named("Label4").box.y +
                                                 layout.Named("Label4").box.height + 4},
      scale, origin);
  const Box labels[] = {on_screen("Label1"), on_screen("Label2"), on_screen("Label3"),
                        on_screen("Label4")};
  int dark_outside = 0;
  for (int y = captions.y; y < captions.y + captions.height; ++y) {
    for (int x = captions.x; x < captions.x + captions.width; ++x) {
      const Rgb pixel = shot.At(x, y);
      if (pixel.red + pixel.green + pixel.blue > 3 * 110) continue;
      if (std::none_of(std::begin(labels), std::end(labels),
                       [&](const Box& box) { return Inside(x, y, box); })) {
        ++dark_outside;
      }
    }
  }
  EXPECT_EQ(dark_outside, 0) << "a caption of the fields leaves its box";

  const Box client = OnScreen(layout.client, scale, origin);
  for (const auto& [name, colour] :
       {std::pair{"Label5", kLabel5Colour}, std::pair{"Label6", kLabel6Colour}}) {
    const Box box = on_screen(name);
    const Bounds ink = BoundsOf(shot, colour, 60, client);
    EXPECT_GT(ink.count, 0) << name << " shows no type";
    EXPECT_TRUE(ink.left >= box.x && ink.top >= box.y && ink.right <= box.x + box.width &&
                ink.bottom <= box.y + box.height)
        << name << "'s ink spans [" << ink.left << ", " << ink.right << ") × [" << ink.top << ", "
        << ink.bottom << "), its box [" << box.x << ", " << box.x + box.width << ") × [" << box.y
        << ", " << box.y + box.height << ")";
  }
}

}  // namespace veltrane::e2e
