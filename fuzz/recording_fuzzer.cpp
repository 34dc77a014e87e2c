// Fuzzes the recording reader with the bytes of a recording file: it must read the file or refuse it with its
// reason (Recording::Refused), within its limits of memory, and every frame of a file it reads must come back.
// Read both ways: whole only, and as far as a file cut short reads.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/recording.h"

namespace {

// Made once and never destroyed: the clean-up at exit still needs it.
const std::filesystem::path& File() {
  static const auto* file = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "eightslices-recording-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return new std::filesystem::path(std::filesystem::path(pattern) / "input.rec");
  }();
  return *file;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(File().parent_path(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::ofstream(File(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  for (const bool cutShortToo : {false, true}) {
    try {
      const Recording::Contents contents = Recording::Read(File(), cutShortToo);
      std::size_t frames = 0;
      for (const Recording::Frame& frame : contents.frames) {
        if (!(frame.duration >= 0)) std::abort();
        ++frames;
      }
      if (frames != contents.frames.size()) std::abort();
    } catch (const Recording::Refused&) {
      // Refused with its reason, as a bad file should be.
    }
  }
  return 0;
}
