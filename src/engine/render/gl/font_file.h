#pragma once
// Finding the rounded typeface the game's text is set in.
#include <string>

namespace Platform {

// The path of a rounded TrueType face (Comfortaa, else Quicksand, bold), where Debian installs them or
// wherever fontconfig knows them to be; or the file the environment variable EIGHTSLICES_FONT names. "" with
// *error saying what to install when there is none (or that the named file is not there).
std::string FindRoundedFont(std::string* error);

}  // namespace Platform
