// Fuzzes the store reader with the bytes of a store file: it must open (moving a damaged file aside and
// starting afresh), answer reads and take writes without crashing, whatever the file holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "scratch_folder.h"

namespace {

class DiscardLog : public Platform::LogSink {
 public:
  void Write(Platform::LogLevel, std::string_view) override {}
};

void Empty(const std::filesystem::path& folder) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardLog discard;
  Platform::Log::SetSink(&discard);
  ScratchFolder("store");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::filesystem::path& folder = ScratchFolder("store");
  Empty(folder);
  const std::filesystem::path file = folder / "progress.db";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    auto store = Platform::Store::Open(file);
    // The reads the game makes, then a level's end.
    store->GetInt("Level.027!4#", 1);
    store->GetInt("checkpoint", -1);
    store->GetFloat("Money.9.5.1");
    store->GetString("Sound");
    store->HasKey("Money");
    store->SetInt("checkpoint", -1);
    store->SetFloat("Money", 20);
    store->SetInt("Level.027!4#", store->GetInt("Level.027!4#", 1) + 1);
    store->DeleteKey("Money");
  }
  return 0;
}
