// Plays levels with the autoplayer and prints, besides the game's own log, a digest of every node's name,
// activity and local transform once a second of game time: two builds that print the same trace behave the
// same, to the bit. tools/check-same-output compares the traces of a reference build and the current tree.
//
// Usage: state_trace LEVEL SEED [LEVELS]   (plays LEVELS levels in a row from LEVEL, default 1)
//
// It uses nothing but the engine's long-standing public calls, so that it builds against older revisions too.
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/registration.h"
#include "autoplay/autoplayer.h"
#include "input/mobile_input.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/random.h"
#include "platform/store.h"

namespace {

struct Digest {
  std::uint64_t value = 1469598103934665603ull;
  void Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) value = (value ^ bytes[i]) * 1099511628211ull;
  }
  template <class T>
  void AddValue(const T& v) {
    Add(&v, sizeof v);
  }
};

void AddTree(Digest& digest, const Platform::SceneNode& node, long long& count) {
  ++count;
  digest.Add(node.Name().data(), node.Name().size());
  const bool active = node.ActiveFlag();
  digest.AddValue(active);
  const Platform::Vector3 p = node.LocalPosition(), s = node.LocalScale();
  const Platform::Quaternion r = node.LocalRotation();
  const float values[] = {p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z};
  digest.Add(values, sizeof values);
  digest.AddValue(node.Components().size());
  for (const Platform::SceneNode* child : node.Children()) AddTree(digest, *child, count);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr, "usage: state_trace LEVEL SEED [LEVELS]\n");
    return 2;
  }
  const int level = std::atoi(argv[1]);
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const size_t levels = argc > 3 ? static_cast<size_t>(std::atoi(argv[3])) : 1;

  RegisterGame();
  auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  store->SetInt("Level.027!4#", level);
  Platform::Random::Seed(seed);
#if __has_include("characters/random_look.h")  // revisions with a random stream of their own for looks
  Platform::CosmeticRandom().Seed(seed);
#endif
  MobileInput::ResetState();
  Platform::Engine engine;
  Platform::ScriptedInput input;
  engine.SetInputBackend(&input);
  engine.SetContent(Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR));
  Autoplayer autoplayer(input);
  engine.Start();
  constexpr long long kGiveUp = 60LL * 60 * 30;
  for (long long frame = 1; frame <= kGiveUp * static_cast<long long>(levels); ++frame) {
    if (autoplayer.Results().size() >= levels) autoplayer.continueAfterEnd = false;
    autoplayer.Think();
    engine.StepFrame(1.0f / 60.0f);
    if (frame % 60 == 0) {
      Digest digest;
      long long nodes = 0;
      for (const Platform::SceneNode* root : engine.Roots()) AddTree(digest, *root, nodes);
      fmt::print("frame {} nodes {} digest {:016x}\n", frame, nodes, digest.value);
    }
    if (autoplayer.Results().size() >= levels) break;
  }
  for (const LevelResult& r : autoplayer.Results())
    fmt::print("level {} finished {} delivered {} money {} lowest {} seconds {}\n", r.level, r.finished, r.delivered,
               r.money, r.lowestMoney, r.seconds);
  Platform::UseStore(nullptr);
}
