/*
 * Asks fontconfig for a family's bold face and returns its path only if the match really is that
 * family.
 */
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include "engine/render/gl/font_file.h"

namespace Platform {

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
    // FcFontMatch offers a nearest font even for a family that is not installed, so the name is
    // compared, ignoring case.
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
        strcasecmp(reinterpret_cast<const char*>(found), family) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
      path = reinterpret_cast<const char*>(file);
    // Both strings belong to match, so path has to take its copy before this.
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

}  // namespace Platform
