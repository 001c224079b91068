#include "app/caption_fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <glib.h>

#include <memory>
#include <string>

namespace veltrane {

namespace {

using Text = std::unique_ptr<char, decltype(&g_free)>;

struct Subset {
  const char* file;
  const char* whole_family;
};

// As the build names them, after the faces they are cut from.
constexpr Subset kSubsets[] = {{"NotoSerifCJKSC-Bold.otf", "Noto Serif CJK SC"},
                               {"NotoSansCJKSC-Regular.otf", "Noto Sans CJK SC"}};

std::string Escaped(const std::string& text) {
  const Text escaped(g_markup_escape_text(text.c_str(), -1), &g_free);
  return escaped.get();
}

// The subset takes a family of its own as fontconfig reads it, and goes just before the whole
// face wherever that face is asked for. What the desktop's configuration chooses stays as it
// was (a Song face of Windows' still comes first where one is installed), and a character that
// the subset lacks comes from the whole face, as every character did before.
std::string RulesFor(const std::string& path, const std::string& whole_family) {
  const std::string own = "Veltrane captions " + whole_family;
  return "<?xml version=\"1.0\"?><fontconfig>"
         "<match target=\"scan\"><test name=\"file\"><string>" +
         Escaped(path) +
         "</string></test><edit name=\"family\" mode=\"assign\" binding=\"same\"><string>" +
         Escaped(own) +
         "</string></edit></match>"
         "<match target=\"pattern\"><test name=\"family\"><string>" +
         Escaped(whole_family) +
         "</string></test><edit name=\"family\" mode=\"prepend\" binding=\"strong\"><string>" +
         Escaped(own) + "</string></edit></match></fontconfig>";
}

void SetUp() {
  const Text program(g_file_read_link("/proc/self/exe", nullptr), &g_free);
  if (program == nullptr) return;
  const Text folder(g_path_get_dirname(program.get()), &g_free);
  const Text directory(g_canonicalize_filename(VELTRANE_CAPTION_FONTS_FROM_PROGRAM, folder.get()),
                       &g_free);
  FcConfig* config = FcConfigGetCurrent();
  if (config == nullptr) return;
  for (const Subset& subset : kSubsets) {
    const Text path(g_build_filename(directory.get(), subset.file, nullptr), &g_free);
    if (!g_file_test(path.get(), G_FILE_TEST_IS_REGULAR)) continue;
    const std::string rules = RulesFor(path.get(), subset.whole_family);
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()),
                                        FcFalse)) {
      continue;
    }
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.get()));
  }
}

}  // namespace

CaptionFontSubsets::CaptionFontSubsets() : m_setting_up(SetUp) {}

CaptionFontSubsets::~CaptionFontSubsets() { Ready(); }

void CaptionFontSubsets::Ready() {
  if (m_setting_up.joinable()) m_setting_up.join();
}

}  // namespace veltrane
