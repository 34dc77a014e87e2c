#pragma once
// Linked shader programs kept on disk between runs, as the driver hands them out (glGetProgramBinary): a start
// that finds its programs there skips compiling and linking them. A file is found by its key (the driver's
// identity and the program's full source) and holds that key, the driver's binary format and a checksum;
// anything that does not match, cannot be read or is cut short counts as not there.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Platform::Gl {

struct ProgramBinary {
  std::uint32_t format = 0;
  std::vector<std::uint8_t> bytes;
};

class ProgramCache {
 public:
  // An empty folder keeps nothing. The folder is made on the first save, and with makeParents the folders above
  // it as well; without, a folder whose parent is missing (a mistyped path) keeps nothing, with one warning.
  explicit ProgramCache(std::filesystem::path folder, bool makeParents = true)
      : folder_(std::move(folder)), makeParents_(makeParents) {}
  // The cache in DefaultFolder: the user's cache folder is made whole when missing, a folder the user chose is not.
  static ProgramCache Default();

  // Where the game keeps its programs: $EIGHTSLICES_PROGRAM_CACHE when set (empty: nowhere), else the user's
  // cache folder ($XDG_CACHE_HOME when absolute, or ~/.cache) under eightslices/programs; empty when there is
  // no home.
  static std::filesystem::path DefaultFolder();

  bool Enabled() const { return !folder_.empty(); }
  // The binary under name and key; nothing when there is none, or anything but a sound file of this cache
  // (a folder in its place, too).
  std::optional<ProgramBinary> Load(std::string_view name, std::string_view key) const;
  // Writes a new file beside the old and renames it over, so that a game starting meanwhile never reads half a
  // file. Failing to write (a read-only or full disk) only costs the next start its compile.
  void Save(std::string_view name, std::string_view key, const ProgramBinary& binary) const;

  std::filesystem::path FileFor(std::string_view name, std::string_view key) const;

 private:
  std::filesystem::path folder_;
  bool makeParents_;
};

}  // namespace Platform::Gl
