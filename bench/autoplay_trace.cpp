// The course of one level trial, for looking into a loss: a line whenever the rack, the stations (their slices,
// queue length and packing), the cook's hands or the money change. Slices print as their place number, empty
// places as dots.
//
//   autoplay_trace LEVEL SEED
#include <fmt/format.h>

#include <string>

#include "app/registration.h"
#include "autoplay/level_trial.h"
#include "characters/carrier.h"
#include "characters/player.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "kitchen/counter.h"
#include "kitchen/oven.h"
#include "kitchen/pizza_box.h"
#include "kitchen/register.h"
#include "kitchen/slot.h"
#include "pizza/pizza.h"

namespace {

std::string Places(const SliceConfig& c) {
  std::string s;
  for (unsigned i = 0; i < SliceConfig::kPlaces; ++i) s += c[i] ? static_cast<char>('0' + i) : '.';
  return s;
}

std::string Describe(const Platform::Engine& engine) {
  std::string s = "rack[";
  for (const Oven* oven : engine.FindComponents<Oven>())
    for (const auto& pizza : oven->products) s += (pizza ? Places(*pizza->config) : std::string("--------")) + " ";
  s += "] stations[";
  for (const auto& slot : Counter::manager->slots)
    s += fmt::format("{} q{}{} ", Places(*slot->pizza->config), slot->queue.size(),
                     slot->box->packing() ? " packing" : "");
  s += "] hands[";
  for (const Carrier* carrier : engine.FindComponents<Carrier>())
    if (carrier->pizza && carrier->player && carrier->player->input.get() != nullptr &&
        std::string_view(carrier->player->input->TypeName()) == "JoystickInput")
      s += Places(*carrier->pizza->config);
  return s + fmt::format("] money {} delivered {}", Register::main->Money(), Register::main->Delivered());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    fmt::print(stderr, "usage: autoplay_trace LEVEL SEED\n");
    return 2;
  }
  const LevelTrial trial{std::stoi(argv[1]), static_cast<unsigned>(std::stoul(argv[2]))};
  RegisterGame();
  const auto content = Platform::Content::LoadFolder(EIGHTSLICES_CONTENT_DIR);
  std::string last;
  const LevelResult result =
      PlayLevelTrial(content, trial, kTrialGiveUpSeconds, {}, [&](const Platform::Engine& engine) {
        if (!Counter::manager || !Register::main) return;
        const std::string now = Describe(engine);
        if (now != last) fmt::print("{:7.2f} {}\n", Platform::Time::GameTime(), now);
        last = now;
      });
  fmt::print("{}\n", ProgressLine(result));
  return 0;
}
