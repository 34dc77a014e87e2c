// Linked programs kept on disk between starts: found only under their own key, never taken when damaged, and
// drawing the same picture as programs built from the source.
#include "engine/render/gl/program_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/registration.h"
#include "input/mobile_input.h"
#include "offscreen.h"
#include "engine/render/gl/gl_program.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "support/engine_test.h"

using Platform::Gl::ProgramBinary;
using Platform::Gl::ProgramCache;
using Platform::Gl::ProgramOrigin;

namespace {

// Checks the program cache in three stages: its files alone, with made-up binaries; together with
// BuildProgram on a real OpenGL context; and under the whole renderer, where the picture must stay
// the same. The origin that BuildProgram reports, or the write times of the files, tell whether a
// program was compiled or loaded. Every test works in a folder of its own, which is removed when
// the test ends.
class TempFolder {
 public:
  // The path is only cleared, not made. Tests rely on this: the cache has to make the folder on
  // its first save, and one test puts a plain file in its place.
  TempFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("eightslices-programs-" + std::to_string(getpid()) + "-" + std::to_string(++serial_))) {
    std::filesystem::remove_all(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  // Counts the folders made in this process, so that two alive at once have different names; the
  // process id keeps parallel runs apart.
  static inline int serial_ = 0;
  std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the data is written out before
// the caller loads the file. Missing parent folders are not made.
void WriteFile(const std::filesystem::path& file, const std::string& data) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << data;
}

const ProgramBinary kBinary{0x8740, {1, 2, 3, 4, 5, 6, 7, 8, 9}};

TEST(ProgramCache, GivesBackABinaryUnderItsOwnNameAndKeyOnly) {
  TempFolder folder;
  const ProgramCache cache(folder.path() / "programs");  // made on the first save
  // The folder does not exist yet; a load then finds nothing and is no error.
  EXPECT_FALSE(cache.Load("lit", "driver A\nsource"));
  cache.Save("lit", "driver A\nsource", kBinary);

  const auto loaded = cache.Load("lit", "driver A\nsource");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->format, kBinary.format);
  EXPECT_EQ(loaded->bytes, kBinary.bytes);
  // The key carries the driver as well as the source, and a change in either must miss, as must
  // the same key under another name.
  EXPECT_FALSE(cache.Load("lit", "driver B\nsource"));
  EXPECT_FALSE(cache.Load("lit", "driver A\nsource changed"));
  EXPECT_FALSE(cache.Load("sprite", "driver A\nsource"));
  // Nothing is left behind but the file itself.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "programs"), {}), 1);
}

TEST(ProgramCache, ADamagedFileIsNotThere) {
  TempFolder folder;
  const ProgramCache cache(folder.path());
  // The length is given because the string would otherwise end at the NUL, after 13 of its 22
  // characters.
  const std::string key("driver\nvertex\0fragment", 22);  // keys hold the sources apart with NULs
  cache.Save("lit", key, kBinary);
  const std::filesystem::path file = cache.FileFor("lit", key);
  const std::string good = ReadFile(file);
  // Shows that the undamaged file loads, so that each refusal below comes from the damage alone.
  ASSERT_TRUE(cache.Load("lit", key));

  const auto flipped = [&](size_t at) {
    std::string bad = good;
    // Flipping one bit always changes the byte and keeps the file's length, so a check of sizes
    // alone cannot notice it.
    bad[at] = static_cast<char>(bad[at] ^ 0x40);
    return bad;
  };
  // The sums 8 + 4 + 8 step over the 20 bytes that come before the key: the cut at 23 leaves three
  // bytes of the key, and the flip at 21 changes its second byte.
  const struct {
    const char* what;
    std::string data;
  } damaged[] = {
      {"empty", ""},
      {"cut inside the header", good.substr(0, 10)},
      {"cut inside the key", good.substr(0, 8 + 4 + 8 + 3)},
      {"cut inside the binary", good.substr(0, good.size() - 1)},
      {"a byte of the binary changed", flipped(good.size() - 2)},
      {"a byte of the key changed", flipped(8 + 4 + 8 + 1)},
      {"another file's start", flipped(0)},
      {"something after the binary", good + "x"},
  };
  for (const auto& c : damaged) {
    // Each case overwrites the whole file with a copy made from the good bytes, so the damage does
    // not add up.
    WriteFile(file, c.data);
    EXPECT_FALSE(cache.Load("lit", key)) << c.what;
  }
}

TEST(ProgramCache, AFolderThatCannotBeWrittenOnlyKeepsNothing) {
  TempFolder folder;
  // A plain file in the folder's place blocks the cache even for root, whom missing write
  // permission would not stop.
  WriteFile(folder.path(), "a file where the folder should be");
  const ProgramCache blocked(folder.path() / "programs");
  blocked.Save("lit", "key", kBinary);
  EXPECT_FALSE(blocked.Load("lit", "key"));

  // An empty path turns the cache off: saves do nothing and loads find nothing.
  const ProgramCache nowhere{std::filesystem::path()};
  EXPECT_FALSE(nowhere.Enabled());
  nowhere.Save("lit", "key", kBinary);
  EXPECT_FALSE(nowhere.Load("lit", "key"));
  std::filesystem::remove(folder.path());
}

TEST(ProgramCache, AnEntryOfTheWrongKindIsNotThereAndAMistypedFolderIsNotMade) {
  TempFolder folder;
  const ProgramCache cache(folder.path());
  cache.Save("lit", "key", kBinary);
  const std::filesystem::path file = cache.FileFor("lit", "key");
  std::filesystem::remove(file);
  // The folder is given something inside because an empty one could be removed or replaced by a
  // plain file operation.
  std::filesystem::create_directories(file / "inside");  // a folder in the entry's place
  EXPECT_FALSE(cache.Load("lit", "key"));
  cache.Save("lit", "key", kBinary);  // cannot replace it: the program is built from the source each time
  EXPECT_FALSE(cache.Load("lit", "key"));
  EXPECT_TRUE(std::filesystem::is_directory(file / "inside")) << "nothing of the player's is removed";

  // A folder the player named: made when its parent is there, and otherwise named once in a warning.
  const ProgramCache chosen(folder.path() / "mine", /*makeParents=*/false);
  chosen.Save("lit", "key", kBinary);
  EXPECT_TRUE(chosen.Load("lit", "key"));
  const ProgramCache mistyped(folder.path() / "missing" / "deep" / "dir", /*makeParents=*/false);
  // The capture starts before the first save. Two saves under different keys must still give a
  // single line, so the warning comes once for the cache and not once for each program.
  Platform::ScopedLogCapture log;
  mistyped.Save("lit", "key", kBinary);
  mistyped.Save("lit", "other", kBinary);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
  ASSERT_EQ(log.sink().Lines().size(), 1u);
  EXPECT_NE(log.sink().Lines().front().message.find((folder.path() / "missing" / "deep").string() + "\" does not exist"),
            std::string::npos)
      << log.sink().Lines().front().message;
}

TEST(ProgramCache, LivesInTheUsersCacheFolderUnlessToldOtherwise) {
  // The variables as they are, put back afterwards.
  const char* names[] = {"EIGHTSLICES_PROGRAM_CACHE", "XDG_CACHE_HOME", "HOME"};
  // An unset variable and an empty one are kept apart, since an empty EIGHTSLICES_PROGRAM_CACHE
  // has a meaning of its own: no cache.
  std::vector<std::optional<std::string>> saved;
  for (const char* name : names)
    saved.push_back(std::getenv(name) ? std::optional<std::string>(std::getenv(name)) : std::nullopt);

  // The chosen folder wins and is used as it stands, while the other two get a subfolder of the
  // game's. A relative XDG_CACHE_HOME is passed over in favour of HOME, and with nothing set the
  // result is empty, which turns the cache off.
  const struct {
    const char *chosen, *xdg, *home, *expected;
  } cases[] = {
      {"/tmp/mine", "/x/cache", "/home/a", "/tmp/mine"},
      {"", "/x/cache", "/home/a", ""},  // told to keep none
      {nullptr, "/x/cache", "/home/a", "/x/cache/eightslices/programs"},
      {nullptr, "relative/cache", "/home/a", "/home/a/.cache/eightslices/programs"},
      {nullptr, nullptr, "/home/a", "/home/a/.cache/eightslices/programs"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    const char* values[] = {c.chosen, c.xdg, c.home};
    // A null pointer unsets the variable, while an empty string sets it to empty.
    for (size_t i = 0; i < 3; ++i) values[i] ? setenv(names[i], values[i], 1) : unsetenv(names[i]);
    EXPECT_EQ(ProgramCache::DefaultFolder(), std::filesystem::path(c.expected))
        << (c.chosen ? c.chosen : "-") << " " << (c.xdg ? c.xdg : "-") << " " << (c.home ? c.home : "-");
  }
  for (size_t i = 0; i < 3; ++i) saved[i] ? setenv(names[i], saved[i]->c_str(), 1) : unsetenv(names[i]);
}

// With the context of an off-screen window current.
class ProgramCacheOnContext : public EngineTest {
 protected:
  void SetUp() override {
    offscreen.Open(engine);
    // A skip inside Open does not end SetUp, and the OpenGL calls below need a current context.
    if (IsSkipped()) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats == 0) GTEST_SKIP() << "this driver hands out no program binaries";
  }

  Offscreen offscreen;
  TempFolder folder;
};

TEST_F(ProgramCacheOnContext, AProgramBuiltOnceIsTakenFromTheCacheAfterwards) {
  const ProgramCache cache(folder.path());
  const auto& lit = Platform::Gl::LitProgram();
  // BuildProgram writes the origin anew on each call, so it is checked right after the call it
  // belongs to.
  ProgramOrigin origin{};
  const auto compiled = Platform::Gl::BuildProgram(lit, "", cache, &origin);
  EXPECT_EQ(origin, ProgramOrigin::Compiled);
  const auto loaded = Platform::Gl::BuildProgram(lit, "", cache, &origin);
  EXPECT_EQ(origin, ProgramOrigin::FromCache);
  // Another variant is another program.
  Platform::Gl::BuildProgram(lit, lit.variants.back(), cache, &origin);
  EXPECT_EQ(origin, ProgramOrigin::Compiled);

  // The program from the cache has to pass the same checks as the compiled one: being accepted by
  // the driver is not enough if its uniforms cannot be found.
  for (const auto* program : {&compiled, &loaded}) {
    GLint linked = 0, uniforms = 0;
    glGetProgramiv(program->get(), GL_LINK_STATUS, &linked);
    glGetProgramiv(program->get(), GL_ACTIVE_UNIFORMS, &uniforms);
    EXPECT_TRUE(linked);
    EXPECT_GT(uniforms, 0);
    EXPECT_GE(Platform::Gl::UniformAt(*program, "uViewProjection"), 0);
  }
}

TEST_F(ProgramCacheOnContext, ABinaryTheDriverTurnsDownIsBuiltAgainFromTheSource) {
  const ProgramCache cache(folder.path());
  const auto& shadow = Platform::Gl::ShadowProgram();
  ProgramOrigin origin{};
  Platform::Gl::BuildProgram(shadow, "", cache, &origin);
  ASSERT_EQ(origin, ProgramOrigin::Compiled);

  // A well-formed file whose binary the driver cannot take (say, written before a driver update).
  const std::string key = Platform::Gl::ProgramCacheKey(shadow, "");
  cache.Save("shadow", key, ProgramBinary{kBinary.format, std::vector<std::uint8_t>(64, 0xab)});
  // The cache itself accepts the planted file, so the refusal that follows can only come from the
  // driver.
  ASSERT_TRUE(cache.Load("shadow", key));

  const auto rebuilt = Platform::Gl::BuildProgram(shadow, "", cache, &origin);
  EXPECT_EQ(origin, ProgramOrigin::Compiled);
  // A refused binary can raise an OpenGL error; none may stay behind to be blamed on a later call.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  GLint linked = 0;
  glGetProgramiv(rebuilt.get(), GL_LINK_STATUS, &linked);
  EXPECT_TRUE(linked);
  // The refused binary was replaced by the driver's own.
  Platform::Gl::BuildProgram(shadow, "", cache, &origin);
  EXPECT_EQ(origin, ProgramOrigin::FromCache);
}

// The game's renderer, with the programs of the user's cache folder set to a folder of the test's own.
class CachedKitchenPicture : public EngineTest {
 protected:
  void SetUp() override {
    RegisterGame();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
    // Set before the renderer is created, so that its programs go to the test's folder and not to
    // the user's.
    setenv("EIGHTSLICES_PROGRAM_CACHE", folder.path().c_str(), 1);
    offscreen.Open(engine);
  }
  void TearDown() override {
    unsetenv("EIGHTSLICES_PROGRAM_CACHE");
    // The store belongs to the fixture and is destroyed after this, so the game must not keep
    // pointing to it.
    Platform::UseStore(nullptr);
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
  TempFolder folder;
  Offscreen offscreen;
};

TEST_F(CachedKitchenPicture, ProgramsFromTheCacheDrawTheSamePictureAsProgramsBuiltFromTheSource) {
  engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  engine.Start();
  engine.RunFrames(30);
  const Platform::Image built = offscreen.Draw();
  // Each program the frame needed, as written when it was built.
  std::map<std::filesystem::path, std::filesystem::file_time_type> saved;
  // The folder belongs to this test alone, so every entry in it comes from the frame just drawn.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    saved[entry.path()] = entry.last_write_time();
  EXPECT_GE(saved.size(), 3u);  // the shadow, lit and sprite programs

  std::string why;
  // The old renderer is destroyed before the new one is made, so the new one cannot share its
  // programs and has to get them from the cache. No engine frame runs between the two pictures, so
  // the scene is the same in both.
  offscreen.renderer.reset();
  offscreen.renderer = Platform::Renderer::Create(engine, &why);
  ASSERT_TRUE(offscreen.renderer) << why;
  const Platform::Image loaded = offscreen.Draw();
  // None was built again (that would have written its file anew).
  std::map<std::filesystem::path, std::filesystem::file_time_type> after;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    after[entry.path()] = entry.last_write_time();
  // Comparing paths and times together shows a file added or removed as well as one written again.
  EXPECT_EQ(after, saved);
  ASSERT_EQ(loaded.width, built.width);
  ASSERT_EQ(loaded.height, built.height);
  // The pictures must agree in every byte, with no tolerance.
  EXPECT_TRUE(loaded.rgba == built.rgba);
}

}  // namespace
