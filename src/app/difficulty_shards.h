#pragma once
// Shards of the difficulty table with the bot's record: each holds, for some levels, the record over one range
// of seeds, in a form that adds up exactly, so the table of many machines' shards is the table one run prints.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/difficulty_row.h"
#include "app/options.h"

// The header line that opens every shard file.
std::string ShardHeader();
// One shard line: the level's row over the seeds of `seeds`, from content whose hash is `contentHash`.
std::string ShardLine(const DifficultyRow& row, SeedRange seeds, std::uint64_t contentHash);

// A shard file or set of shards that cannot be merged; the message names the file, the line and the reason.
class ShardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the shard files and adds up each level's records: the rows come out in level order. Throws ShardError
// for a file that cannot be read or is not a shard, a damaged line, seeds of a level counted twice, and shards
// made from different content.
std::vector<DifficultyRow> MergeShards(const std::vector<std::filesystem::path>& files);
