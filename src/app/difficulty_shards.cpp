/*
 * Writes the difficulty table's shard lines and merges shard files back into one row per level.
 * ShardHeader and ShardLine fix the text format; MergeShards takes each file's lines through
 * LineReader, which splits and converts the fields, and ReadWinSeconds, which unpacks the win
 * times. Each line is checked by itself, then against the lines already taken: same content hash,
 * same kitchen for the level, no seed counted twice. The first problem found throws ShardError, so
 * a merge yields either the whole table or nothing.
 */
#include "app/difficulty_shards.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <string_view>
#include <system_error>

#include "engine/core/format.h"

namespace {

// Has to agree with the names in ShardHeader, the values in ShardLine and the field indices 0 to
// 14 that MergeShards reads; a new column changes all four.
constexpr size_t kFields = 15;

// Where a merged level's seeds came from, to name both places when two shards count the same seed.
struct Source {
  std::string file;
  size_t line;
  SeedRange seeds;
};

// The row holds the running total of all lines merged so far for one level. There is one source
// per merged line, so once a level is entered its front source is the line the kitchen values came
// from.
struct MergedLevel {
  DifficultyRow row;
  std::vector<Source> sources;
};

// Splits one line at its commas without copying: the fields are views into the caller's text, and
// the file path is held by reference. Both must outlive the reader and stay unchanged, which is
// why MergeShards makes a new reader for each line.
class LineReader {
 public:
  LineReader(const std::filesystem::path& file, size_t line, std::string_view text) : file_(file), line_(line) {
    size_t start = 0;
    // Empty fields are kept, also at the end: "a,,b," gives four fields. The win_seconds field
    // relies on this, since it is empty when no trial won.
    while (true) {
      const size_t comma = text.find(',', start);
      fields_.push_back(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (fields_.size() != kFields) Fail(fmt::format("{} fields instead of {}", fields_.size(), kFields));
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw ShardError(fmt::format("{}: line {}: {}", file_.string(), line_, reason));
  }

  template <typename T>
  T Number(size_t field, const char* name) const {
    const std::string_view text = fields_[field];
    T value{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole field has to be used up. from_chars stops at the first character it can't use, so
    // "12x" would otherwise pass as 12; it also skips no leading spaces, and refuses a minus sign
    // for the unsigned types.
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size())
      Fail(fmt::format("{} \"{}\" is not a number", name, text));
    // from_chars reads "inf" and "nan" as valid floating-point values, so they are turned away
    // here.
    if constexpr (std::is_floating_point_v<T>)
      if (!std::isfinite(value)) Fail(fmt::format("{} \"{}\" is not a finite number", name, text));
    return value;
  }

  std::string_view Text(size_t field) const { return fields_[field]; }

 private:
  const std::filesystem::path& file_;
  size_t line_;
  std::vector<std::string_view> fields_;
};

// "12.5:3;20.25:1": each win time with the number of trials that won in it.
std::map<double, std::uint64_t> ReadWinSeconds(const LineReader& reader, std::string_view text) {
  // An empty text skips the loop and gives an empty map, the normal case for a level without wins.
  std::map<double, std::uint64_t> counted;
  while (!text.empty()) {
    const size_t semicolon = text.find(';');
    const std::string_view entry = text.substr(0, semicolon);
    // Moves on to the rest before the entry is parsed. From "12.5:3;20.25:1" the first pass takes
    // "12.5:3" and leaves "20.25:1"; the second finds no semicolon and leaves nothing, which ends
    // the loop.
    text = semicolon == std::string_view::npos ? std::string_view{} : text.substr(semicolon + 1);
    const size_t colon = entry.find(':');
    double seconds = 0;
    std::uint64_t count = 0;
    const char* end = entry.data() + entry.size();
    const auto first = std::from_chars(entry.data(), entry.data() + std::min(colon, entry.size()), seconds);
    // An entry without a colon gets a made-up parse error, so that the one test below covers it
    // together with bad numbers.
    const auto second = colon == std::string_view::npos ? std::from_chars_result{nullptr, std::errc::invalid_argument}
                                                        : std::from_chars(entry.data() + colon + 1, end, count);
    // The time must end exactly at the colon and the count exactly at the entry's end. A repeated
    // time is refused because emplace would silently drop its count.
    if (first.ec != std::errc() || first.ptr != entry.data() + colon || second.ec != std::errc() || second.ptr != end ||
        !std::isfinite(seconds) || seconds < 0 || count == 0 || counted.contains(seconds))
      reader.Fail(fmt::format("win time \"{}\" is not SECONDS:COUNT, once per time", entry));
    counted.emplace(seconds, count);
  }
  return counted;
}

}  // namespace

// MergeShards compares a file's first line with this text as a whole, so any change to a name or
// the order makes existing shard files unreadable.
std::string ShardHeader() {
  return "level,stations,counter_length,oven_interval_s,match_prob,target,rack_capacity,customers,"
         "first_seed,last_seed,seeds,wins,lowest_money,win_seconds,content_hash\n";
}

std::string ShardLine(const DifficultyRow& r, SeedRange seeds, std::uint64_t contentHash) {
  // The row must carry a played record; it is not checked here.
  const SeedTally& played = *r.played;
  std::string winSeconds;
  for (const auto& [seconds, count] : played.winSeconds)
    winSeconds += fmt::format("{}{}:{}", winSeconds.empty() ? "" : ";", Platform::FormatNumber(seconds), count);
  // The hash is padded with zeros to 16 lowercase digits, the only form MergeShards accepts. No
  // value contains a comma, so nothing needs quoting: win times are parted by semicolons.
  return fmt::format("{},{},{},{},{},{},{},{},{},{},{},{},{},{},{:016x}\n", r.level, r.stations, r.counterLength,
                     Platform::FormatNumber(r.ovenInterval), Platform::FormatNumber(r.matchProb), r.target,
                     r.rackCapacity, r.customers, seeds.first, seeds.last, played.seeds, played.wins,
                     Platform::FormatNumber(played.lowestMoney), winSeconds, contentHash);
}

// Files may come in any order, and a level may be spread over several files or several lines of
// one file. The map keyed by level number puts the result in level order.
std::vector<DifficultyRow> MergeShards(const std::vector<std::filesystem::path>& files) {
  std::map<int, MergedLevel> levels;
  std::string hash, hashFile;  // the content every shard must come from, and the first file that said so
  for (const std::filesystem::path& file : files) {
    // With an error code passed in, a missing or unreachable path returns false instead of
    // throwing a filesystem error, so the caller sees a ShardError.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error))
      throw ShardError(fmt::format("{}: not a shard file (missing, or not a regular file)", file.string()));
    std::ifstream in(file);
    std::string text;
    if (!in || !std::getline(in, text)) throw ShardError(fmt::format("{}: cannot be read, or is empty", file.string()));
    // getline drops the newline that ShardHeader ends with, so it is put back for the comparison.
    if (text + "\n" != ShardHeader())
      throw ShardError(
          fmt::format("{}: line 1: not a difficulty shard (it does not start with the shard header)", file.string()));
    // Counting starts at 2, after the header, and blank lines are counted though skipped, so
    // messages give the line an editor shows.
    for (size_t line = 2; std::getline(in, text); ++line) {
      if (text.empty()) continue;
      const LineReader reader(file, line, text);
      DifficultyRow row;
      row.level = reader.Number<int>(0, "level");
      row.stations = reader.Number<int>(1, "stations");
      row.counterLength = reader.Number<int>(2, "counter_length");
      row.ovenInterval = reader.Number<float>(3, "oven_interval_s");
      row.matchProb = reader.Number<float>(4, "match_prob");
      row.target = reader.Number<int>(5, "target");
      row.rackCapacity = reader.Number<int>(6, "rack_capacity");
      row.customers = reader.Number<int>(7, "customers");
      const SeedRange seeds{reader.Number<std::uint32_t>(8, "first_seed"),
                            reader.Number<std::uint32_t>(9, "last_seed")};
      SeedTally& played = row.played.emplace();
      played.seeds = reader.Number<std::uint64_t>(10, "seeds");
      played.wins = reader.Number<std::uint64_t>(11, "wins");
      played.lowestMoney = reader.Number<float>(12, "lowest_money");
      played.winSeconds = ReadWinSeconds(reader, reader.Text(13));
      if (row.level < 1) reader.Fail(fmt::format("level {} is below 1", row.level));
      // The order test comes first, so Count is not asked about a reversed range.
      if (seeds.last < seeds.first || played.seeds != seeds.Count())
        reader.Fail(fmt::format("seeds {}-{} do not make {} seeds", seeds.first, seeds.last, played.seeds));
      // Each won trial has one win time, so the counts must add up to the wins: "12.5:3;20.25:1"
      // belongs to a line with 4 wins.
      std::uint64_t counted = 0;
      for (const auto& entry : played.winSeconds) counted += entry.second;
      if (played.wins > played.seeds || counted != played.wins)
        reader.Fail(fmt::format("{} wins of {} seeds with {} win times", played.wins, played.seeds, counted));
      if (played.lowestMoney > 0) reader.Fail("lowest_money is above 0, where every level starts");
      const std::string_view lineHash = reader.Text(14);
      if (lineHash.size() != 16 || lineHash.find_first_not_of("0123456789abcdef") != std::string_view::npos)
        reader.Fail(fmt::format("content_hash \"{}\" is not 16 hexadecimal digits", lineHash));
      // The first row read, from whichever file, sets the hash that all later rows must match.
      if (hash.empty()) {
        hash = lineHash;
        hashFile = file.string();
      } else if (lineHash != hash) {
        reader.Fail(fmt::format("made from other content than {} (content hash {}, not {})", hashFile, lineHash, hash));
      }

      auto [it, fresh] = levels.try_emplace(row.level);
      MergedLevel& merged = it->second;
      if (fresh) {
        // The first line's own tally comes along with the row, so only later lines go through
        // Merge.
        merged.row = row;
      } else {
        const DifficultyRow& had = merged.row;
        // The floats are compared exactly, without a tolerance: lines for the same level have to
        // give the same values.
        if (had.stations != row.stations || had.counterLength != row.counterLength ||
            had.ovenInterval != row.ovenInterval || had.matchProb != row.matchProb || had.target != row.target ||
            had.rackCapacity != row.rackCapacity || had.customers != row.customers)
          reader.Fail(fmt::format("level {}'s kitchen differs from {} line {}", row.level, merged.sources.front().file,
                                  merged.sources.front().line));
        // Two inclusive ranges overlap when each starts no later than the other ends: 1-100 and
        // 100-200 share seed 100, while 1-100 and 101-200 are fine. This runs before Merge, as a
        // tally can't tell afterwards which seeds it holds.
        for (const Source& other : merged.sources)
          if (seeds.first <= other.seeds.last && other.seeds.first <= seeds.last)
            reader.Fail(fmt::format("level {}'s seeds {}-{} overlap seeds {}-{} of {} line {}", row.level, seeds.first,
                                    seeds.last, other.seeds.first, other.seeds.last, other.file, other.line));
        merged.row.played->Merge(played);
      }
      merged.sources.push_back({file.string(), line, seeds});
    }
    // getline ends the loop both at the end of the file and on a read error; only the bad state
    // tells them apart, and without this test a half-read file would count as complete.
    if (in.bad()) throw ShardError(fmt::format("{}: reading failed", file.string()));
  }
  // Reached with an empty file list, or when each file holds just its header.
  if (levels.empty()) throw ShardError("the shard files hold no rows");
  std::vector<DifficultyRow> rows;
  for (auto& [level, merged] : levels) rows.push_back(std::move(merged.row));
  return rows;
}
