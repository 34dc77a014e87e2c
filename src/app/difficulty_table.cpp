/*
 * Produces the difficulty table: what each level's kitchen is set up with and, when seeds are
 * given, how the bot did there. MeasureLevel builds a level in a private engine and reads its
 * parts; StreamDifficulty does this for a list of levels, folds in the trial results and hands the
 * rows over in list order. RunDifficultyTable picks the job from the options: merge finished
 * shards, write a shard, or print the table. Measuring works through global state (the current
 * store, the random seed, the scene's managers), so levels are measured one after another.
 */
#include "app/difficulty_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <thread>

#include "app/difficulty_shards.h"
#include "app/failure_report.h"
#include "app/options.h"
#include "app/recording.h"
#include "app/registration.h"
#include "autoplay/level_trial.h"
#include "characters/customer.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/format.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_node.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "flow/difficulty.h"
#include "flow/timer.h"
#include "input/mobile_input.h"
#include "kitchen/counter.h"
#include "kitchen/oven.h"
#include "kitchen/register.h"

#ifndef EIGHTSLICES_CONTENT_DIR
// Used when the build names no folder. The path is relative, so it is looked up from the working
// directory.
#define EIGHTSLICES_CONTENT_DIR "content"
#endif

namespace {

// Frames a level takes to be loaded and set up (the loader's scene load, then the before-first-frame pass).
constexpr int kMostSetUpFrames = 10;

}  // namespace

DifficultyRow MeasureLevel(const std::shared_ptr<const Platform::Content>& content, int level) {
  // Holds back the log for the whole measurement, so the engine's lines don't mix with the table
  // on stdout.
  Platform::ScopedLogCapture quiet;
  auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  // The level number goes into the in-memory store before the engine starts, because the scene
  // reads it from there while it is being set up. The fixed seed and the input reset keep a row
  // from depending on what was measured before.
  store->SetInt("Level.027!4#", level);
  Platform::Random::Seed(1);
  MobileInput::ResetState();

  DifficultyRow row;
  row.level = level;
  {
    // The inner scope ends the engine while the store is still installed; only then is the store
    // detached and freed.
    Platform::Engine engine;
    Platform::ScriptedInput input;
    engine.SetInputBackend(&input);
    engine.SetContent(content);
    engine.Start();
    // Steps of zero seconds let the scene load and set itself up without any game time passing.
    // The loop stops at the first frame that has a register, so the values are read before play
    // changes them.
    for (int frame = 0; frame < kMostSetUpFrames && !Register::main; ++frame) engine.StepFrame(0);
    if (!Register::main || !Difficulty::manager || !Counter::manager) {
      // The throw skips the detaching at the end of the function, and the local store is about to
      // be destroyed, so it has to be detached here as well.
      Platform::UseStore(nullptr);
      throw std::runtime_error(fmt::format("level {}: the content's first scene is not a kitchen level", level));
    }
    row.stations = static_cast<int>(Counter::manager->slots.size());
    // A missing container counts as length 0; in the same way a level without a timer or an oven
    // gets 0 below instead of failing.
    row.counterLength = Counter::manager->counterContainer
                            ? static_cast<int>(Counter::manager->counterContainer->Children().size())
                            : 0;
    row.matchProb = Difficulty::manager->matchProb();
    row.target = Register::main->Target();
    // If the scene has several timers or ovens, the first one found stands for the level.
    const auto timers = engine.FindComponents<Timer>();
    row.ovenInterval = timers.empty() ? 0 : timers.front()->amount;
    const auto ovens = engine.FindComponents<Oven>();
    row.rackCapacity = ovens.empty() ? 0 : static_cast<int>(ovens.front()->products.size());
    row.customers = static_cast<int>(engine.FindComponents<Customer>().size());
  }
  Platform::UseStore(nullptr);
  return row;
}

// Passes no seeds, so the rows have no played record and the job count of 1 goes unused. A level
// listed twice gives two rows.
std::vector<DifficultyRow> MeasureDifficulty(const std::shared_ptr<const Platform::Content>& content,
                                             const std::vector<int>& levels) {
  std::vector<DifficultyRow> rows;
  StreamDifficulty(content, levels, std::nullopt, 1, [&](const DifficultyRow& row) { rows.push_back(row); });
  return rows;
}

void StreamDifficulty(const std::shared_ptr<const Platform::Content>& content, const std::vector<int>& levels,
                      std::optional<SeedRange> seeds, int jobs, const std::function<void(const DifficultyRow&)>& emit) {
  // A level listed twice is measured and played once: its row is kept for the later places. (Levels are
  // 1..MaxPlayableLevel, a few million at most: a bit each is less than a set of a long list would take.)
  const int highest = levels.empty() ? 0 : *std::max_element(levels.begin(), levels.end());
  // One element more than the highest level, so that the level number itself is the index. Levels
  // must not be negative.
  std::vector<bool> seen(static_cast<size_t>(highest) + 1), repeated(static_cast<size_t>(highest) + 1);
  std::vector<int> distinct;
  for (int level : levels) {
    if (seen[static_cast<size_t>(level)])
      repeated[static_cast<size_t>(level)] = true;
    else
      distinct.push_back(level);
    seen[static_cast<size_t>(level)] = true;
  }
  std::map<int, DifficultyRow> kept;
  size_t emitted = 0;
  // Called once for each distinct level, in order of first appearance. For the list 3, 5, 3 the
  // call for 3 keeps its row, emits it and stops at 5, which isn't done; the call for 5 emits 5
  // and then the kept row for the second 3. Only rows of repeated levels are kept, so a long list
  // without repeats holds no finished rows.
  auto finish = [&](DifficultyRow row) {
    if (repeated[static_cast<size_t>(row.level)]) kept.emplace(row.level, row);
    // Emit in the list's order: this level's first place, and any repeats of done levels after it.
    for (; emitted < levels.size(); ++emitted) {
      const int level = levels[emitted];
      if (level == row.level)
        emit(row);
      else if (const auto it = kept.find(level); it != kept.end())
        emit(it->second);
      else
        break;
    }
  };
  // Without seeds nothing is played, so each row is finished as soon as it is measured.
  if (!seeds) {
    for (int level : distinct) finish(MeasureLevel(content, level));
    return;
  }
  const std::uint64_t perLevel = seeds->Count();
  // Lives outside the callback because one level's row is built up over many calls.
  DifficultyRow row;
  StreamLevelTrials(
      content, perLevel * distinct.size(),
      [&](std::uint64_t i) {
        // Trials are numbered level by level. With 100 seeds per level starting at seed 1, trial
        // 250 is the third distinct level with seed 51.
        return LevelTrial{distinct[i / perLevel], static_cast<unsigned>(seeds->first + i % perLevel)};
      },
      jobs,
      [&](std::uint64_t i, const LevelResult& result) {
        // A level's first result opens its row and its last one closes it. There is just one row
        // in progress, so this needs the results in the order of their index, whichever job
        // finishes first.
        if (i % perLevel == 0) {
          row = MeasureLevel(content, distinct[i / perLevel]);
          row.played.emplace();
        }
        row.played->Add(result);
        if (i % perLevel == perLevel - 1) finish(row);
      });
}

// Must be given the same flags as the rows that follow, or the columns won't match.
std::string FormatDifficultyHeader(bool played, bool csv) {
  if (csv)
    return std::string("level,stations,counter_length,oven_interval_s,match_prob,target,rack_capacity,customers") +
           (played ? ",seeds,win_rate,median_win_s,lowest_money" : "") + "\n";
  // The widths repeat those in FormatDifficultyRow. The win rate takes 8 places here and 7 plus
  // the percent sign there.
  std::string out = fmt::format("{:>7} {:>8} {:>7} {:>6} {:>6} {:>6} {:>5} {:>9}", "level", "stations", "counter",
                                "oven s", "match", "target", "rack", "customers");
  if (played) out += fmt::format(" {:>8} {:>13} {:>12}", "win rate", "median win s", "lowest money");
  return out + "\n";
}

std::string FormatDifficultyRow(const DifficultyRow& r, bool csv) {
  std::string out;
  if (csv) {
    out = fmt::format("{},{},{},{},{},{},{},{}", r.level, r.stations, r.counterLength,
                      Platform::FormatNumber(r.ovenInterval), Platform::FormatNumber(r.matchProb), r.target,
                      r.rackCapacity, r.customers);
    // CSV gives the number of seeds and the win rate as a fraction, while the aligned table leaves
    // out the seeds and shows a percentage: 30 wins of 40 seeds are 0.75 here and 75.0% there.
    if (r.played)
      out += fmt::format(",{},{},{},{}", r.played->seeds,
                         Platform::FormatNumber(static_cast<double>(r.played->wins) / r.played->seeds),
                         Platform::FormatNumber(r.played->MedianWinSeconds()),
                         Platform::FormatNumber(r.played->lowestMoney));
    return out + "\n";
  }
  out = fmt::format("{:>7} {:>8} {:>7} {:>6.4f} {:>6.4f} {:>6} {:>5} {:>9}", r.level, r.stations, r.counterLength,
                    r.ovenInterval, r.matchProb, r.target, r.rackCapacity, r.customers);
  if (r.played)
    out += fmt::format(" {:>7.1f}% {:>13.1f} {:>12}", 100.0 * static_cast<double>(r.played->wins) / r.played->seeds,
                       r.played->MedianWinSeconds(), Platform::FormatNumber(r.played->lowestMoney));
  return out + "\n";
}

// The first row decides whether the header has the played columns, so either all rows carry a
// record or none does. Without rows only the short header comes out.
std::string FormatDifficulty(const std::vector<DifficultyRow>& rows, bool csv) {
  std::string out = FormatDifficultyHeader(!rows.empty() && rows.front().played.has_value(), csv);
  for (const DifficultyRow& row : rows) out += FormatDifficultyRow(row, csv);
  return out;
}

namespace {

// Each line goes out whole as soon as it is made, so a long table can be followed (or cut short) as it runs.
void PrintNow(const std::string& text) {
  fmt::print("{}", text);
  std::fflush(stdout);
}

std::string ContentFolder(const Options& options) {
  return options.content.empty() ? EIGHTSLICES_CONTENT_DIR : options.content;
}

}  // namespace

int RunDifficultyTable(const Options& options) {
  RegisterGame();
  try {
    if (!options.merge.empty()) {
      // Merging needs no content folder: the shards hold all the values. Nothing is printed until
      // every file has been merged, so a bad shard leaves no partial table.
      const std::vector<std::filesystem::path> files(options.merge.begin(), options.merge.end());
      PrintNow(FormatDifficulty(MergeShards(files), options.csv));
      return 0;
    }
    const auto content = Platform::Content::LoadFolder(ContentFolder(options));
    const std::optional<SeedRange> seeds = AutoplaySeeds(options);
    // hardware_concurrency may return 0 when the number is unknown, so at least one job is used.
    const int jobs = options.jobs ? *options.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    if (options.shard) {
      // The hash is taken once and written on each line; MergeShards uses it to refuse shards made
      // from different content. Shard lines need seeds, as both the range and the played record go
      // into them.
      const std::uint64_t hash = Recording::HashContentFolder(ContentFolder(options));
      PrintNow(ShardHeader());
      StreamDifficulty(content, options.difficulty, seeds, jobs,
                       [&](const DifficultyRow& row) { PrintNow(ShardLine(row, *seeds, hash)); });
    } else {
      // The header depends on the seeds just as the rows do: StreamDifficulty fills in the played
      // record exactly when it is given seeds.
      PrintNow(FormatDifficultyHeader(seeds.has_value(), options.csv));
      StreamDifficulty(content, options.difficulty, seeds, jobs,
                       [&](const DifficultyRow& row) { PrintNow(FormatDifficultyRow(row, options.csv)); });
    }
  } catch (const Platform::ContentError& e) {
    // Rows printed before the failure stay on stdout, so only the exit status tells a cut-off
    // table from a complete one.
    ReportFailure(e.what());
    return 1;
  } catch (const std::runtime_error& e) {
    // ShardError arrives here too, being a runtime_error, as does the error for a scene that is no
    // kitchen level.
    ReportFailure(e.what());
    return 1;
  }
  return 0;
}
