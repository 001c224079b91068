#pragma once

namespace veltrane::e2e {

// Window coordinates of the controls, in pixels.
struct Point {
  int x, y;
};
inline constexpr Point kText1{144, 17}, kText2{144, 41}, kText3{144, 65}, kText4{144, 89};
inline constexpr Point kCommand1{244, 20}, kCommand2{244, 52}, kCommand3{244, 84};
inline constexpr Point kLabel5{60, 171}, kLabel6{252, 172};
// The status strip: [16, 281) × [120, 145).
inline constexpr int kStripLeft = 16, kStripTop = 120, kStripRight = 281, kStripBottom = 145;
inline constexpr int kStripPixels = (kStripRight - kStripLeft) * (kStripBottom - kStripTop);

}  // namespace veltrane::e2e
