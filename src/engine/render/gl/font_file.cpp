#include "engine/render/gl/font_file.h"

#include <fmt/format.h>
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>

namespace Platform {
namespace {

// What fontconfig offers for a family, or "" when its best match is some other family.
std::string AskFontconfig(const char* family) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return "";
  std::string path;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, pattern, &result)) {
    FcChar8* found = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(found), family) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      path = reinterpret_cast<const char*>(file);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

}  // namespace

std::string FindRoundedFont(std::string* error) {
  if (const char* chosen = std::getenv("EIGHTSLICES_FONT"); chosen && *chosen) {
    if (std::filesystem::is_regular_file(chosen)) return chosen;
    if (error) *error = fmt::format("EIGHTSLICES_FONT: no font file at {}", chosen);
    return "";
  }
  // Debian's own paths first: they answer at once, where fontconfig may first scan every font installed.
  for (const char* path : {"/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                           "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"})
    if (std::filesystem::exists(path)) return path;
  for (const char* family : {"Comfortaa", "Quicksand"})
    if (std::string path = AskFontconfig(family); !path.empty() && std::filesystem::exists(path)) return path;
  if (error)
    *error = "no rounded font for the game's text: install the Debian package fonts-comfortaa (or fonts-quicksand)";
  return "";
}

}  // namespace Platform
