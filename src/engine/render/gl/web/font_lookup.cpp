// A page has no font lookup: the game's font is preloaded where Debian installs it.
#include "engine/render/gl/font_file.h"

namespace Platform {

std::string AskFontconfig(const char*) { return ""; }

}  // namespace Platform
