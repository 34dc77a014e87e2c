// Fuzzes the shard reader with the bytes of a shard file: --merge must add it up or refuse it with the file, the
// line and the reason (ShardError), and a table it adds up must print in both forms.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/difficulty_shards.h"
#include "app/difficulty_table.h"

namespace {

// Made once and never destroyed: the clean-up at exit still needs it.
const std::filesystem::path& Folder() {
  static const auto* folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "eightslices-shard-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return new std::filesystem::path(pattern);
  }();
  return *folder;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(Folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The input as one shard, and again as two files of halves (each half behind the header), which must not
  // count any seed twice to merge.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path whole = Folder() / "whole.csv", first = Folder() / "first.csv",
                              second = Folder() / "second.csv";
  std::ofstream(whole, std::ios::binary | std::ios::trunc) << text;
  const size_t cut = text.find('\n', text.size() / 2);
  std::ofstream(first, std::ios::binary | std::ios::trunc)
      << text.substr(0, cut == std::string::npos ? text.size() : cut + 1);
  std::ofstream(second, std::ios::binary | std::ios::trunc)
      << ShardHeader() << (cut == std::string::npos ? std::string() : text.substr(cut + 1));
  for (const auto& files :
       {std::vector<std::filesystem::path>{whole}, std::vector<std::filesystem::path>{first, second}}) {
    try {
      const std::vector<DifficultyRow> rows = MergeShards(files);
      for (const DifficultyRow& row : rows) {
        if (!row.played || row.played->seeds == 0 || row.played->wins > row.played->seeds) std::abort();
        (void)row.played->MedianWinSeconds();
      }
      (void)FormatDifficulty(rows, false);
      (void)FormatDifficulty(rows, true);
    } catch (const ShardError&) {
    }
  }
  return 0;
}
