/*
 * Picks the font file for the game's text: the environment variable's choice, then two fixed
 * paths, then fontconfig's answers, stopping at the first that exists.
 */
#include "engine/render/gl/font_file.h"

#include <fmt/format.h>

#include <cstdlib>
#include <filesystem>

namespace Platform {

std::string FindRoundedFont(std::string* error) {
  // An empty variable counts as unset. One naming a missing file fails outright, with no fall back
  // to the other places.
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
