/*
 * Stores program binaries on disk, one file for a name and key, and reads them back. Save writes
 * the magic, format, key size, key, payload size, checksum and payload, and Load reads the same
 * fields in the same order through Reader, so a change to one side needs the same change on the
 * other. Numbers are kept in the machine's own byte order. When a file does not check out Load
 * returns nothing, and a failed write leaves Save to return without an error.
 */
#include "engine/render/gl/program_cache.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/core/format.h"
#include "engine/core/log.h"

namespace Platform::Gl {
namespace {

// A change of file layout needs a new value here, so that Load turns down files written in the old
// one.
constexpr char kMagic[8] = {'E', 'S', 'P', 'R', 'O', 'G', '1', '\n'};

// This is 64-bit FNV-1a, used for both file names and payload checksums; changing it makes
// existing files unusable.
std::uint64_t Fnv1a(const void* data, std::size_t size) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;
  return hash;
}

// Copies the value's raw bytes, so T must be trivially copyable and as wide as the type Load reads
// it into.
template <class T>
void Put(std::string& out, T value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Reads the file's fields in order; once a read runs past the end, every later one fails too.
class Reader {
 public:
  explicit Reader(const std::string& data) : data_(data) {}
  template <class T>
  bool Get(T& value) {
    if (data_.size() - at_ < sizeof value) return false;
    std::memcpy(&value, data_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }
  bool Take(std::uint64_t size, std::string_view& bytes) {
    // Comparing with what is left cannot overflow, as at_ stays within the data, whereas at_ +
    // size could wrap for a huge size read from a damaged file.
    if (data_.size() - at_ < size) return false;
    bytes = std::string_view(data_).substr(at_, size);
    at_ += size;
    return true;
  }
  bool AtEnd() const { return at_ == data_.size(); }

 private:
  // Held by reference: the string must outlive the Reader and the views that Take hands out.
  const std::string& data_;
  std::size_t at_ = 0;
};

}  // namespace

std::filesystem::path ProgramCache::DefaultFolder() {
  // An empty value is returned as well, which turns the cache off instead of falling through to
  // the user's folder.
  if (const char* chosen = std::getenv("EIGHTSLICES_PROGRAM_CACHE")) return chosen;
  // A relative XDG_CACHE_HOME is to be ignored.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
    return std::filesystem::path(cache) / "eightslices" / "programs";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".cache" / "eightslices" / "programs";
  return {};
}

ProgramCache ProgramCache::Default() {
  const char* chosen = std::getenv("EIGHTSLICES_PROGRAM_CACHE");
  return ProgramCache(DefaultFolder(), /*makeParents=*/chosen == nullptr);
}

// Two keys with the same hash share a file under one name, which is why the file holds the whole
// key for Load to compare.
std::filesystem::path ProgramCache::FileFor(std::string_view name, std::string_view key) const {
  return folder_ / fmt::format("{}-{:016x}.bin", name, Fnv1a(key.data(), key.size()));
}

std::optional<ProgramBinary> ProgramCache::Load(std::string_view name, std::string_view key) const {
  if (!Enabled()) return std::nullopt;
  const std::filesystem::path file = FileFor(name, key);
  // Reading a folder as a file fails with an exception, not a short read.
  std::error_code failed;
  if (!std::filesystem::is_regular_file(file, failed)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Reader reader(data);
  char magic[sizeof kMagic];
  ProgramBinary binary;
  std::uint64_t keySize = 0, size = 0, checksum = 0;
  std::string_view storedKey, payload;
  // The checks stop at the first failure, so each size is used only after it was read, and AtEnd
  // turns down files with extra bytes.
  if (!reader.Get(magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 || !reader.Get(binary.format) ||
      !reader.Get(keySize) || !reader.Take(keySize, storedKey) || storedKey != key || !reader.Get(size) ||
      !reader.Get(checksum) || !reader.Take(size, payload) || !reader.AtEnd() ||
      Fnv1a(payload.data(), payload.size()) != checksum)
    return std::nullopt;
  // The payload is a view into data, so its bytes are copied out before data goes away.
  binary.bytes.assign(payload.begin(), payload.end());
  return binary;
}

void ProgramCache::Save(std::string_view name, std::string_view key, const ProgramBinary& binary) const {
  if (!Enabled() || binary.bytes.empty()) return;
  std::string data(kMagic, sizeof kMagic);
  Put(data, binary.format);
  Put(data, static_cast<std::uint64_t>(key.size()));
  data.append(key);
  Put(data, static_cast<std::uint64_t>(binary.bytes.size()));
  Put(data, Fnv1a(binary.bytes.data(), binary.bytes.size()));
  data.append(reinterpret_cast<const char*>(binary.bytes.data()), binary.bytes.size());

  std::error_code failed;
  if (makeParents_) {
    std::filesystem::create_directories(folder_, failed);
  } else if (const std::filesystem::path parent = folder_.parent_path();
             !parent.empty() && !std::filesystem::is_directory(parent, failed)) {
    // Shared by all caches in the process, so saving many programs warns once for a folder.
    static std::set<std::filesystem::path> warned;
    if (warned.insert(folder_).second)
      Log::Warning(fmt::format("Program cache \"{}\" is not kept: its folder \"{}\" does not exist.",
                               EscapedForMessage(folder_.string()), EscapedForMessage(parent.string())));
    return;
  } else {
    // A failure here needs no check of its own, since opening the partial file then fails and Save
    // gives up.
    std::filesystem::create_directory(folder_, failed);
  }
  const std::filesystem::path file = FileFor(name, key);
  std::filesystem::path partial = file;
  // The process id keeps two running games from writing into the same partial file.
  partial += fmt::format(".{}.part", static_cast<long>(getpid()));
  {
    // The inner scope closes the stream before the file is renamed.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out.write(data.data(), static_cast<std::streamsize>(data.size())) || !out.flush()) {
      out.close();
      std::filesystem::remove(partial, failed);
      return;
    }
  }
  std::filesystem::rename(partial, file, failed);
  // A successful rename clears the error code, so errors left by earlier calls do not count here.
  if (failed) std::filesystem::remove(partial, failed);
}

}  // namespace Platform::Gl
