// Fuzzes replays: each input becomes a well-formed recording (a seed, a starting level and money, and up to 600
// frames of touches, pointer, keys, axes, screen sizes, window events and frame durations drawn from its bytes),
// written and read back as --replay reads it and played headless on the game's own content. Whatever the
// frames hold, the game must play them without a crash or a sanitizer report.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/record_input.h"
#include "app/recording.h"
#include "app/registration.h"
#include "app/start_game.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"

namespace {

constexpr int kMostFrames = 600;

class DiscardLog : public Platform::LogSink {
 public:
  void Write(Platform::LogLevel, std::string_view) override {}
};

// Takes values from the input's bytes; once they run out, every value is the first of its range.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Left() const { return at_ < size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A value 0..1 in 256 steps.
  float Unit() { return Byte() / 255.0f; }
  template <class T>
  const T& Pick(const T* options, std::size_t count) {
    return options[Byte() % count];
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const char* const kKeys[] = {"Left", "Right", "Up", "Down", "Space", "Return", "Escape", "M", "W", "A", "S", "D"};
const Platform::Vector2 kScreens[] = {{540, 960}, {1080, 1920}, {960, 540}, {1, 1}, {0, 0}, {4000, 120}, {65536, 65536}};
const float kDurations[] = {1.0f / 60, 1.0f / 60, 1.0f / 60, 1.0f / 30, 0.1f, 0, 0.0001f, 2.5f};

// One frame's changes from the one before, as the input's bytes say.
void NextFrame(Bytes& bytes, Recording::Frame& frame) {
  Platform::InputFrame& in = frame.input;
  Platform::CarryOver(in);
  const std::uint8_t what = bytes.Byte();
  if (what & 1) frame.duration = bytes.Pick(kDurations, std::size(kDurations));
  if (what & 2) {
    // The first finger goes down, moves or lifts; now and then a second one joins.
    const Platform::Vector2 at{bytes.Unit() * in.screenSize.x, bytes.Unit() * in.screenSize.y};
    if (in.touches.empty()) {
      in.touches.push_back({static_cast<int>(bytes.Byte() % 4), Platform::TouchPhase::Began, at});
    } else {
      Platform::Touch& t = in.touches.front();
      const std::uint8_t phase = bytes.Byte() % 8;
      t.phase = phase < 5 ? Platform::TouchPhase::Moved
                : phase < 6 ? Platform::TouchPhase::Stationary
                : phase < 7 ? Platform::TouchPhase::Ended
                            : Platform::TouchPhase::Cancelled;
      t.position = at;
    }
    if (bytes.Byte() % 16 == 0 && in.touches.size() < 3)
      in.touches.push_back({static_cast<int>(in.touches.size() + 4), Platform::TouchPhase::Began, at * 0.5f});
  }
  if (what & 4) {
    in.pointerPosition = in.touches.empty() ? Platform::Vector2{bytes.Unit() * in.screenSize.x,
                                                                bytes.Unit() * in.screenSize.y}
                                            : in.touches.front().position;
    const bool down = bytes.Byte() & 1;
    in.pointerPressed[0] = down && !in.pointerHeld[0];
    in.pointerReleased[0] = !down && in.pointerHeld[0];
    in.pointerHeld[0] = down;
  }
  if (what & 8) {
    const std::string key = bytes.Pick(kKeys, std::size(kKeys));
    if (in.keysHeld.erase(key)) {
      in.keysReleased.insert(key);
    } else {
      in.keysHeld.insert(key);
      in.keysPressed.insert(key);
    }
  }
  if (what & 16) {
    in.horizontal = bytes.Unit() * 2 - 1;
    in.vertical = bytes.Unit() * 2 - 1;
  }
  if (what & 32) in.screenSize = bytes.Pick(kScreens, std::size(kScreens));
  if (what & 64) {
    const std::uint8_t events = bytes.Byte();
    in.focusLost = events & 1;
    in.focusGained = events & 2;
    in.minimised = events & 4;
  }
}

// Made once and never destroyed: the clean-up at exit still needs it.
const std::filesystem::path& File() {
  static const auto* file = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "eightslices-replay-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return new std::filesystem::path(std::filesystem::path(pattern) / "input.rec");
  }();
  return *file;
}

std::shared_ptr<const Platform::Content> GameContent() {
  static const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  return content;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardLog discard;
  Platform::Log::SetSink(&discard);
  RegisterGame();
  GameContent();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(File().parent_path(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes bytes(data, size);
  Recording::Header header;
  header.contentHash = 1;
  header.seed = bytes.Byte() | bytes.Byte() << 8;
  header.store = {{"Level.027!4#", 1 + bytes.Byte() % 40}, {"Money.9.5.1", bytes.Byte() - 40.0f}};
  {
    Recording::Writer writer(File(), header);
    Recording::Frame frame;
    frame.duration = 1.0f / 60;
    frame.input.screenSize = {540, 960};
    for (int i = 0; i < kMostFrames && bytes.Left(); ++i) {
      NextFrame(bytes, frame);
      writer.Add(frame);
    }
    writer.Finish(0);
  }
  const Recording::Contents recording = Recording::Read(File());  // a file the writer made must read

  // Played as --replay plays it, headless, in a store of its own.
  MobileInput::ResetState();
  const auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  RestoreStoredValues(recording.header.store);
  Platform::Random::Seed(recording.header.seed);
  Platform::CosmeticRandom().Seed(recording.header.seed);
  {
    Platform::Engine engine;
    engine.SetHeadless(true);
    ReplayInput input(recording.frames);
    engine.SetInputBackend(&input);
    engine.SetContent(GameContent());
    StartGame(engine, *GameContent(), "");
    for (const Recording::Frame& frame : recording.frames) engine.StepFrame(frame.duration);
  }
  Platform::UseStore(nullptr);
  return 0;
}
