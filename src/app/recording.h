#pragma once
// The recording file: everything a session's outcome depends on, so that the session can be played again.
//
// Layout (little-endian):
//   magic "8SLICES" 0x1A, u32 format version
//   header block: content hash, seed, flags, scene, stored values at start
//   frame blocks: the frames of about a second each, deflated
//   end block: frame count and the state hash at the end
// Every block is a tag byte, a u32 length, a CRC-32 of those two, the payload and a CRC-32 of tag, length
// and payload. Blocks are
// written whole and flushed, so a session that dies leaves a file whose complete blocks still read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/build_family.h"
#include "engine/input/input.h"

namespace Recording {

constexpr std::uint32_t kFormatVersion = 1;

// A value of the store as it stood when the session began.
struct StoredValue {
  std::string key;
  std::variant<int, float, std::string> value;
};

struct Header {
  std::uint64_t contentHash = 0;
  std::uint32_t seed = 0;
  bool autoplay = false;  // the session printed the autoplayer's progress lines
  // The kind of build that made it (a flag of the header: files from before it are native ones).
  Platform::BuildFamily family = Platform::BuildFamily::Native;
  std::string scene;      // the content scene run instead of the build's scene list; empty: the list
  std::vector<StoredValue> store;
};

// One frame: how long it lasted and the raw input the backend delivered for it (window events included, so
// the player's pauses replay where they happened).
struct Frame {
  float duration = 0;
  Platform::InputFrame input;
};

// Why a file cannot be replayed; the message is one line.
class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A file that is whole as far as it goes but ends early: its session died before it could close it.
class CutShort : public Refused {
 public:
  using Refused::Refused;
};

// Writes a recording as the session runs.
class Writer {
 public:
  // Creates (or replaces) the file and writes the header; throws Refused when the file cannot be written.
  Writer(const std::filesystem::path& file, const Header& header);
  ~Writer();
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // Adds one frame; complete blocks go to the file as they fill.
  void Add(const Frame& frame);
  // Writes what is pending and the end block, and syncs the file to disk.
  void Finish(std::uint64_t stateHash);
  std::uint64_t Frames() const { return frames_; }

 private:
  void FlushBlock();
  void WriteBlock(char tag, const std::string& payload);

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  std::string pending_;  // encoded frames of the block being filled
  int pendingFrames_ = 0;
  Frame previous_;  // frames are written as changes to the one before
  std::uint64_t frames_ = 0;
  bool finished_ = false;
};

// A whole recording, read and checked before anything is played.
struct Contents {
  Header header;
  std::vector<Frame> frames;
  std::uint64_t stateHash = 0;  // at the recorded session's end
  bool complete = true;         // false: the file is cut short (its session died) and has no end
};

// Reads and checks the whole file; throws Refused naming the file and the reason (unreadable, not a
// recording, another format version, damaged, cut short). With cutShortToo, a file whose session died is read
// up to its last whole block instead of refused.
Contents Read(const std::filesystem::path& file, bool cutShortToo = false);

// A hash of every file under the content folder (their paths and bytes).
std::uint64_t HashContentFolder(const std::filesystem::path& folder);

}  // namespace Recording
