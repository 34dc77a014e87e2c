#pragma once
// Where the engine finds the media library (see backends/media_entries.h): the first of the candidate files that
// exists, beside the executable first and then where the build made it.
#include <filesystem>
#include <string>
#include <vector>

namespace Platform {

struct MediaEntries;

namespace MediaLibrary {

std::vector<std::filesystem::path> Candidates();
// Loads the first candidate that exists; nullptr with one line naming the file and the reason in *error.
const MediaEntries* LoadFrom(const std::vector<std::filesystem::path>& candidates, std::string* error);

}  // namespace MediaLibrary
}  // namespace Platform
