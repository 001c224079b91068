#include "app/caption_fonts.hpp"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <optional>
#include <string>

#include "glib/beside_program.hpp"
#include "glib/gobject_ptr.hpp"

namespace veltrane {

namespace {

// The family of the face that a subset was cut from, which the subset still bears.
std::string WholeFamilyOf(const char* path) {
  int faces = 0;
  FcPattern* scanned = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path), 0, nullptr, &faces);
  if (scanned == nullptr) return "";
  FcChar8* family = nullptr;
  const std::string whole = FcPatternGetString(scanned, FC_FAMILY, 0, &family) == FcResultMatch
                                ? reinterpret_cast<const char*>(family)
                                : "";
  FcPatternDestroy(scanned);
  return whole;
}

std::string Escaped(const std::string& text) {
  g_autofree char* escaped = g_markup_escape_text(text.c_str(), -1);
  return escaped;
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

// Pango loads fontconfig's configuration on a thread of its own once a font map exists, and
// waits for it before any use. Asked for before that load has ended, fontconfig would load a
// second one beside it and throw one away; this waits for Pango's.
FcConfig* LoadedConfiguration() {
  const GObjectPtr<PangoFontMap> font_map(pango_cairo_font_map_new());
  if (!PANGO_IS_FC_FONT_MAP(font_map.get())) return FcConfigGetCurrent();
  FcConfig* config = pango_fc_font_map_get_config(PANGO_FC_FONT_MAP(font_map.get()));
  return config != nullptr ? config : FcConfigGetCurrent();
}

void SetUp() {
  const std::optional<std::string> directory =
      FolderBesideProgram(VELTRANE_CAPTION_FONTS_FROM_PROGRAM);
  if (!directory) return;
  g_autoptr(GDir) folder = g_dir_open(directory->c_str(), 0, nullptr);
  if (folder == nullptr) return;  // none was cut; the whole faces draw it all
  FcConfig* config = LoadedConfiguration();
  if (config == nullptr) return;
  while (const char* name = g_dir_read_name(folder)) {
    if (!g_str_has_suffix(name, ".otf")) continue;
    g_autofree char* path = g_build_filename(directory->c_str(), name, nullptr);
    const std::string whole_family = WholeFamilyOf(path);
    if (whole_family.empty()) continue;
    const std::string rules = RulesFor(path, whole_family);
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.c_str()),
                                        FcFalse)) {
      continue;
    }
    FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path));
  }
}

}  // namespace

CaptionFontSubsets::CaptionFontSubsets() : m_setting_up(SetUp) {}

CaptionFontSubsets::~CaptionFontSubsets() { Ready(); }

void CaptionFontSubsets::Ready() {
  if (m_setting_up.joinable()) m_setting_up.join();
}

}  // namespace veltrane
