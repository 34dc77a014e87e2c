// Plays levels with the autoplayer and prints, besides the game's own log, a digest of every node's name,
// activity and local transform once a second of game time: two builds that print the same trace behave the
// same, to the bit. tools/check-same-output compares the traces of a reference build and the current tree.
//
// Usage: state_trace LEVEL SEED [LEVELS] [play]   (plays LEVELS levels in a row from LEVEL, default 1)
// With "play", what only makes the picture is left out: mesh renderers, parts made of nothing else, the camera,
// the sun and where the HUD's pieces sit on the screen, so that two builds whose kitchens look different can
// still be shown to play the same.
//
// It uses nothing but the engine's long-standing public calls, so that it builds against older revisions too.
#include <fmt/format.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/registration.h"
#include "autoplay/autoplayer.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"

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

bool playOnly = false;

bool IsLook(const Platform::Component& c) { return std::strcmp(c.TypeName(), "MeshRenderer") == 0; }

bool Has(const Platform::SceneNode& node, const char* type) {
  for (const auto& c : node.Components())
    if (std::strcmp(c->TypeName(), type) == 0) return true;
  return false;
}

// A part of the picture alone: it and everything under it hold only mesh renderers, or it is the camera or the sun.
bool LookOnly(const Platform::SceneNode& node) {
  if (Has(node, "Camera") || Has(node, "Light")) return true;
  for (const auto& c : node.Components())
    if (!IsLook(*c)) return false;
  for (const Platform::SceneNode* child : node.Children())
    if (!LookOnly(*child)) return false;
  return true;
}

void AddTree(Digest& digest, const Platform::SceneNode& node, long long& count) {
  if (playOnly && LookOnly(node)) return;
  ++count;
  digest.Add(node.Name().data(), node.Name().size());
  const bool active = node.ActiveFlag();
  digest.AddValue(active);
  const Platform::Vector3 p = node.LocalPosition(), s = node.LocalScale();
  const Platform::Quaternion r = node.LocalRotation();
  const float values[] = {p.x, p.y, p.z, r.w, r.x, r.y, r.z, s.x, s.y, s.z};
  if (!(playOnly && Has(node, "LayoutRect"))) digest.Add(values, sizeof values);
  size_t components = 0;
  for (const auto& c : node.Components()) components += !(playOnly && IsLook(*c));
  digest.AddValue(components);
  for (const Platform::SceneNode* child : node.Children()) AddTree(digest, *child, count);
}

// Runs the engine as the headless game does (revisions that know no such mode always pose everything).
template <class E>
void RunHeadless(E& engine) {
  if constexpr (requires { engine.SetHeadless(true); }) engine.SetHeadless(true);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    fmt::print(stderr, "usage: state_trace LEVEL SEED [LEVELS] [play]\n");
    return 2;
  }
  const int level = std::atoi(argv[1]);
  const unsigned seed = static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10));
  const size_t levels = argc > 3 ? static_cast<size_t>(std::atoi(argv[3])) : 1;
  playOnly = argc > 4 && std::strcmp(argv[4], "play") == 0;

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
  RunHeadless(engine);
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
