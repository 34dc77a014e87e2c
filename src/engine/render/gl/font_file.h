#pragma once
// Finding the rounded typeface the game's text is set in.
#include <string>

namespace Platform {

// The path of a rounded TrueType face (Comfortaa, else Quicksand, bold), where Debian installs them or
// wherever fontconfig knows them to be; or the file the environment variable EIGHTSLICES_FONT names. "" with
// *error saying what to install when there is none (or that the named file is not there).
std::string FindRoundedFont(std::string* error);

// What the system's font lookup offers for a family, or "" when its best match is some other family (or there
// is no lookup, as in a browser, whose font is preloaded where Debian puts it).
std::string AskFontconfig(const char* family);

}  // namespace Platform
