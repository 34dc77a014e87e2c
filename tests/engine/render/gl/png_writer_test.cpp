// Writing a picture that cannot be written whole: the reason comes back and no cut-off file is left behind.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/renderer.h"

namespace {

namespace fs = std::filesystem;

// Writes a picture of noise to paths that must fail, each for a known reason, and then to one that
// must work. Every failure has to return the system's own message and leave nothing new at the
// path.
Platform::Image Picture() {
  Platform::Image image;
  image.width = 256;
  image.height = 256;
  image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
  // Noise, so that the file is large and does not fit where room is short.
  unsigned state = 12345;
  // The top byte of the state is taken because the low bits of such a generator repeat after a few
  // steps. The fixed start gives the same picture on every call.
  for (auto& byte : image.rgba) byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 24);
  return image;
}

TEST(PngWriterTest, AWriteThatFailsSaysWhyAndLeavesNoPartialFile) {
  const fs::path dir = fs::temp_directory_path() / ("png_writer_test-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path small = dir / "small";
  fs::create_directories(small);
  // Mounting needs privileges; without them only this one case is left out.
  const bool mounted = mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") == 0;

  struct Case {
    const char* name;
    fs::path path;
    std::string reason;
  };
  std::vector<Case> cases = {
      {"a full device", "/dev/full", "No space left on device"},
      {"a folder", dir, "Is a directory"},
      {"a missing folder", dir / "missing" / "shot.png", "No such file or directory"},
  };
  if (mounted) cases.push_back({"a disk with too little room", small / "shot.png", "No space left on device"});
  std::string why;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    why.clear();
    EXPECT_FALSE(Platform::WritePng(Picture(), c.path.string(), &why));
    EXPECT_EQ(why, c.reason);
    // These two paths existed before the write, so only the others must be absent afterwards.
    if (c.path != "/dev/full" && c.path != dir) EXPECT_FALSE(fs::exists(c.path)) << "a partial file was left";
  }
  EXPECT_TRUE(fs::exists("/dev/full")) << "a device given as the path stays";
  EXPECT_TRUE(Platform::WritePng(Picture(), (dir / "shot.png").string(), &why)) << why;
  EXPECT_GT(fs::file_size(dir / "shot.png"), 100000u);
  // The mount has to go first, as a folder with something mounted on it cannot be removed.
  if (mounted) umount2(small.c_str(), MNT_DETACH);
  fs::remove_all(dir);
  // The skip returns from the test, so it comes after the checks and the cleaning up.
  if (!mounted) GTEST_SKIP() << "the full-disk case needs root to mount a small tmpfs; the other cases ran";
}

}  // namespace
