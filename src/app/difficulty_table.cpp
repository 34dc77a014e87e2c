#include "app/difficulty_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <thread>

#include "app/failure_report.h"
#include "app/options.h"
#include "app/registration.h"
#include "autoplay/level_trial.h"
#include "characters/customer.h"
#include "flow/difficulty.h"
#include "flow/timer.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/format.h"
#include "engine/input/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"
#include "engine/store/store.h"

#ifndef EIGHTSLICES_CONTENT_DIR
#define EIGHTSLICES_CONTENT_DIR "content"
#endif

namespace {

// Frames a level takes to be loaded and set up (the loader's scene load, then the before-first-frame pass).
constexpr int kMostSetUpFrames = 10;

DifficultyRow Measure(const std::shared_ptr<const Platform::Content>& content, int level) {
  Platform::ScopedLogCapture quiet;
  auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  store->SetInt("Level.027!4#", level);
  Platform::Random::Seed(1);
  MobileInput::ResetState();

  DifficultyRow row;
  row.level = level;
  {
    Platform::Engine engine;
    Platform::ScriptedInput input;
    engine.SetInputBackend(&input);
    engine.SetContent(content);
    engine.Start();
    for (int frame = 0; frame < kMostSetUpFrames && !Register::main; ++frame) engine.StepFrame(0);
    if (!Register::main || !Difficulty::manager || !Counter::manager) {
      Platform::UseStore(nullptr);
      throw std::runtime_error(fmt::format("level {}: the content's first scene is not a kitchen level", level));
    }
    row.stations = static_cast<int>(Counter::manager->slots.size());
    row.counterLength = Counter::manager->counterContainer
                            ? static_cast<int>(Counter::manager->counterContainer->Children().size())
                            : 0;
    row.matchProb = Difficulty::manager->matchProb();
    row.target = Register::main->Target();
    const auto timers = engine.FindComponents<Timer>();
    row.ovenInterval = timers.empty() ? 0 : timers.front()->amount;
    const auto ovens = engine.FindComponents<Oven>();
    row.rackCapacity = ovens.empty() ? 0 : static_cast<int>(ovens.front()->products.size());
    row.customers = static_cast<int>(engine.FindComponents<Customer>().size());
  }
  Platform::UseStore(nullptr);
  return row;
}

}  // namespace

std::vector<DifficultyRow> MeasureDifficulty(const std::shared_ptr<const Platform::Content>& content,
                                             const std::vector<int>& levels) {
  std::vector<DifficultyRow> rows;
  std::map<int, DifficultyRow> measured;  // a level listed twice is built once
  for (int level : levels) {
    auto it = measured.find(level);
    if (it == measured.end()) it = measured.emplace(level, Measure(content, level)).first;
    rows.push_back(it->second);
  }
  return rows;
}

void AddAutoplayStats(const std::shared_ptr<const Platform::Content>& content, std::vector<DifficultyRow>& rows,
                      int seeds, int jobs) {
  std::vector<LevelTrial> trials;
  for (const DifficultyRow& row : rows)
    for (int seed = 1; seed <= seeds; ++seed) trials.push_back({row.level, static_cast<unsigned>(seed)});
  const std::vector<LevelResult> results = PlayLevelTrials(content, trials, jobs);
  for (size_t r = 0; r < rows.size(); ++r) {
    const auto first = results.begin() + static_cast<long>(r * static_cast<size_t>(seeds));
    const LevelRecord record = Summarize(std::vector<LevelResult>(first, first + seeds));
    rows[r].played = DifficultyRow::Played{seeds, record.wins, record.medianWinSeconds, record.lowestMoney};
  }
}

std::string FormatDifficulty(const std::vector<DifficultyRow>& rows, bool csv) {
  const bool played = !rows.empty() && rows.front().played.has_value();
  std::string out;
  if (csv) {
    out += "level,stations,counter_length,oven_interval_s,match_prob,target,rack_capacity,customers";
    if (played) out += ",seeds,win_rate,median_win_s,lowest_money";
    out += "\n";
    for (const DifficultyRow& r : rows) {
      out += fmt::format("{},{},{},{},{},{},{},{}", r.level, r.stations, r.counterLength,
                         Platform::FormatNumber(r.ovenInterval), Platform::FormatNumber(r.matchProb), r.target,
                         r.rackCapacity, r.customers);
      if (r.played)
        out += fmt::format(",{},{},{},{}", r.played->seeds,
                           Platform::FormatNumber(static_cast<double>(r.played->wins) / r.played->seeds),
                           Platform::FormatNumber(r.played->medianWinSeconds),
                           Platform::FormatNumber(r.played->lowestMoney));
      out += "\n";
    }
    return out;
  }
  out += fmt::format("{:>7} {:>8} {:>7} {:>6} {:>6} {:>6} {:>5} {:>9}", "level", "stations", "counter", "oven s",
                     "match", "target", "rack", "customers");
  if (played) out += fmt::format(" {:>8} {:>13} {:>12}", "win rate", "median win s", "lowest money");
  out += "\n";
  for (const DifficultyRow& r : rows) {
    out += fmt::format("{:>7} {:>8} {:>7} {:>6.4f} {:>6.4f} {:>6} {:>5} {:>9}", r.level, r.stations, r.counterLength,
                       r.ovenInterval, r.matchProb, r.target, r.rackCapacity, r.customers);
    if (r.played)
      out += fmt::format(" {:>7.1f}% {:>13.1f} {:>12}", 100.0 * r.played->wins / r.played->seeds,
                         r.played->medianWinSeconds, Platform::FormatNumber(r.played->lowestMoney));
    out += "\n";
  }
  return out;
}

int RunDifficultyTable(const Options& options) {
  RegisterGame();
  try {
    const auto content =
        Platform::Content::LoadFolder(options.content.empty() ? EIGHTSLICES_CONTENT_DIR : options.content);
    std::vector<DifficultyRow> rows = MeasureDifficulty(content, options.difficulty);
    if (options.autoplayStats) {
      const int jobs =
          options.jobs ? *options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
      AddAutoplayStats(content, rows, *options.autoplayStats, jobs);
    }
    fmt::print("{}", FormatDifficulty(rows, options.csv));
  } catch (const Platform::ContentError& e) {
    ReportFailure(e.what());
    return 1;
  } catch (const std::runtime_error& e) {
    ReportFailure(e.what());
    return 1;
  }
  return 0;
}
