// Fuzzes the content loader with a whole content folder in one input: files one after the other, each
// introduced by a line "=== <path>" (build.json, scenes/*.json, templates/*.json, materials/*.json, ...).
// Content that loads is then started as the game starts it and played for a few seconds of game time, headless,
// with a finger that drags the cook about and taps: faults that show only once the objects run are found too.
// Bad content must come back as a ContentError; anything else (a crash, a sanitizer report, another exception)
// is a finding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>

#include "app/registration.h"
#include "app/start_game.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "fuzz/content_archive.h"
#include "input/mobile_input.h"

namespace {

class DiscardLog : public Platform::LogSink {
 public:
  void Write(Platform::LogLevel, std::string_view) override {}
};

// A finger that waits for the oven's first pizza, then makes four strokes from the screen's centre, each lifted
// where it ends (the cook walks, picks up, puts down), with a tap after each (which starts the next level once one
// has ended). The strokes' directions come from the input's bytes: the same input plays the same, and the fuzzer
// finds new ways through a level as well as new content.
void QueueFinger(Platform::ScriptedInput& input, std::string_view bytes) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  const Platform::Vector2 screen = input.ScreenSize();
  const Platform::Vector2 centre = screen * 0.5f;
  input.Idle(200);
  for (int stroke = 0; stroke < 4; ++stroke) {
    const float angle = static_cast<float>((hash >> (8 * stroke)) & 0xffu) * (2 * std::numbers::pi_v<float> / 256);
    const Platform::Vector2 end = centre + 0.3f * screen.x * Platform::Vector2(std::cos(angle), std::sin(angle));
    input.Drag(centre, end, 20, 25);
    input.Tap(centre);
  }
}

// Starts loaded content as a game would (its start-up operations, then its first scene, with level 1 in a store
// of its own) and plays seven seconds of 1/60 s frames.
void Play(const std::shared_ptr<const Platform::Content>& content, std::string_view bytes) {
  constexpr int kFrames = 420;
  MobileInput::ResetState();
  Platform::Random::Seed(1);
  Platform::CosmeticRandom().Seed(1);
  const auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  {
    Platform::Engine engine;
    Platform::ScriptedInput input;
    QueueFinger(input, bytes);
    engine.SetInputBackend(&input);
    engine.SetContent(content);
    try {
      StartGame(engine, *content, "");
      engine.RunFrames(kFrames);
    } catch (const Platform::ContentError&) {
      // A scene the game goes to is checked when it is first opened, and may be refused then.
    }
  }
  Platform::UseStore(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardLog discard;
  Platform::Log::SetSink(&discard);
  RegisterGame();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ContentArchive archive = ReadContentArchive(text);
  std::shared_ptr<const Platform::Content> content;
  try {
    content = Platform::Content::FromTexts(archive.build, archive.files);
  } catch (const Platform::ContentError&) {
    return 0;  // refused, as bad content should be
  }
  Play(content, text);
  return 0;
}
