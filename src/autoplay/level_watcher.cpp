/*
 * Samples the current level once per call and turns its run into one result, kept in a half-filled
 * record between calls until the level leaves the playing state.
 */
#include "autoplay/level_watcher.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/core/format.h"
#include "engine/core/time.h"
#include "flow/level.h"
#include "kitchen/register.h"

void LevelWatcher::Watch() {
  Level* level = Level::current.get();
  if (!level) return;
  if (watched_.get() != level) {
    // A level that has already ended is not picked up again after its result was stored.
    if (level->state != Level::GameState::Playing) return;
    watched_ = level;
    current_ = LevelResult{};
    current_.level = level->number;
    // Holds the start time until the end, when it is replaced by the time elapsed.
    current_.seconds = Platform::Time::GameTime();
    current_.lowestMoney = Register::main ? Register::main->Money() : 0;
    return;
  }
  if (!Register::main) return;
  // Updated before the state check, so the closing balance counts too.
  current_.lowestMoney = std::min(current_.lowestMoney, Register::main->Money());
  if (level->state == Level::GameState::Playing) return;
  current_.finished = level->state == Level::GameState::Finished;
  current_.delivered = Register::main->Delivered();
  current_.target = Register::main->Target();
  current_.money = Register::main->Money();
  current_.seconds = Platform::Time::GameTime() - current_.seconds;
  results_.push_back(current_);
  watched_.reset();
}

std::string ProgressLine(const LevelResult& r) {
  return fmt::format("autoplay: level {} {}, {} / {} delivered, money {}, lowest {}, {:.1f} s", r.level,
                     r.finished ? "finished" : "failed", r.delivered, r.target, Platform::FormatNumber(r.money),
                     Platform::FormatNumber(r.lowestMoney), r.seconds);
}
