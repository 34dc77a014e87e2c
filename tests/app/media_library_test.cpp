// The media library (window, renderer, sound device, PNG writer): a headless game never loads it nor what it
// links, a windowed game draws through it, and a library that cannot be had is named in one line.
#include "engine/media/media_library.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gl_context.h"

namespace {

const std::filesystem::path kFolder =
    std::filesystem::temp_directory_path() / ("eightslices-media-test-" + std::to_string(getpid()));

std::string Contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct GameRun {
  int status = -1;
  std::string libraries;  // what the dynamic loader says it loaded
  std::string errors;     // the game's own stderr lines
};

// Runs the game with these arguments (and a fresh progress file) and the dynamic loader's list of files.
GameRun RunGame(const std::string& arguments, const std::string& environment = "") {
  std::filesystem::create_directories(kFolder);
  const auto loaded = kFolder / "loaded", errors = kFolder / "errors";
  const std::string command = environment + " LD_DEBUG=files LD_DEBUG_OUTPUT=" + loaded.string() + " " +
                              EIGHTSLICES_GAME + " " + arguments + " --store " + (kFolder / "progress.db").string() +
                              " > /dev/null 2> " + errors.string();
  GameRun run;
  const int raw = std::system(command.c_str());
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // LD_DEBUG_OUTPUT names a file per process: the name with the process id appended.
  for (const auto& entry : std::filesystem::directory_iterator(kFolder))
    if (entry.path().filename().string().starts_with("loaded")) {
      run.libraries += Contents(entry.path());
      std::filesystem::remove(entry.path());
    }
  run.errors = Contents(errors);
  for (const char* suffix : {"", "-wal", "-shm"})
    std::filesystem::remove(kFolder / ("progress.db" + std::string(suffix)));
  return run;
}

// Each test runs in a process of its own, so each leaves its own folder behind unless it is removed.
class MediaLibraryTest : public ::testing::Test {
 protected:
  void TearDown() override { std::filesystem::remove_all(kFolder); }
};

const char* const kMediaLibraries[] = {"eightslices-media", "libSDL2",  "libepoxy", "libGL",         "libEGL",
                                       "libasound",         "libpulse", "libX11",   "libfontconfig", "libstb"};

TEST_F(MediaLibraryTest, AHeadlessGameLoadsNoWindowDrawingOrSoundLibrary) {
  // Without whatever the test itself was given to preload (the sanitizer runs preload the GL driver).
  const GameRun run = RunGame("--headless --frames 2 --seed 1", "env -u LD_PRELOAD");
  ASSERT_EQ(run.status, 0) << run.errors;
  ASSERT_NE(run.libraries.find("libsqlite3"), std::string::npos) << "the loader's list names what was loaded";
  for (const char* library : kMediaLibraries) EXPECT_EQ(run.libraries.find(library), std::string::npos) << library;
}

TEST_F(MediaLibraryTest, AWindowedGameDrawsThroughTheLibraryBesideIt) {
  const auto picture = kFolder / "frame.png";
  const GameRun run = RunGame("--frames 2 --seed 1 --screenshot " + picture.string(), "SDL_VIDEODRIVER=offscreen");
  if (run.status == 1 && run.errors.find("no display") != std::string::npos) FAIL_OR_SKIP_WITHOUT_GL(run.errors);
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto beside = std::filesystem::path(EIGHTSLICES_GAME).parent_path() / "eightslices-media.so";
  EXPECT_NE(run.libraries.find(beside.string()), std::string::npos) << run.libraries.substr(0, 2000);
  EXPECT_GT(std::filesystem::file_size(picture), 0u);
}

// The path of a shared library this process has loaded.
std::string LoadedPath(const char* soname) {
  void* handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return {};
  std::string path = map->l_name;
  dlclose(handle);
  return path;
}

TEST_F(MediaLibraryTest, ALibraryThatCannotBeHadIsNamedWithTheReason) {
  std::filesystem::create_directories(kFolder);
  const auto missing = kFolder / "missing.so", text = kFolder / "text.so";
  std::ofstream(text) << "not a library\n";
  const std::string other = LoadedPath("libstdc++.so.6");
  ASSERT_FALSE(other.empty());
  struct Case {
    std::vector<std::filesystem::path> candidates;
    std::string named, reason;
  };
  const Case cases[] = {
      {{missing}, missing.string(), "is missing"},
      {{missing, text}, text.string(), "cannot be loaded"},
      {{other}, other, "is not the game's media library"},
  };
  for (const Case& c : cases) {
    std::string error = "unchanged";
    EXPECT_EQ(Platform::MediaLibrary::LoadFrom(c.candidates, &error), nullptr) << c.named;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  std::string error;
  EXPECT_NE(Platform::MediaLibrary::LoadFrom({missing, Platform::MediaLibrary::Candidates().back()}, &error), nullptr)
      << "the next candidate when the first is missing: " << error;
}

}  // namespace
