#pragma once
// A folder of the fuzz target's own for the files it hands the code under test: made on first use under the
// system's temporary folder, and removed with what it holds when the target exits.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace FuzzScratch {
// Never destroyed: the clean-up at exit still needs it.
inline const std::filesystem::path*& Made() {
  static const std::filesystem::path* made = nullptr;
  return made;
}
}  // namespace FuzzScratch

// The folder, named after the target ("font" makes eightslices-font-fuzz-XXXXXX); one per program.
inline const std::filesystem::path& ScratchFolder(const char* target) {
  const std::filesystem::path*& made = FuzzScratch::Made();
  if (!made) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string("eightslices-") + target + "-fuzz-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) std::abort();
    made = new std::filesystem::path(pattern);
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(*FuzzScratch::Made(), ignored);
    });
  }
  return *made;
}
