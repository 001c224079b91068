#pragma once

#include <thread>

namespace veltrane {

// Draws the window's own texts from the small subsets of their faces that lie beside the
// program (resources/caption-fonts), where they are found: the whole CJK faces would hold some
// 8 MB of the window's memory for a few dozen characters. Set up on a thread of its own while
// GTK starts, and finished before any text is measured.
class CaptionFontSubsets {
 public:
  CaptionFontSubsets();
  ~CaptionFontSubsets();
  CaptionFontSubsets(const CaptionFontSubsets&) = delete;
  CaptionFontSubsets& operator=(const CaptionFontSubsets&) = delete;

  // Waits until fontconfig knows them.
  void Ready();

 private:
  std::thread m_setting_up;
};

}  // namespace veltrane
