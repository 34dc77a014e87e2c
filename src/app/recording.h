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
#include <iterator>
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

// The frames of a recording as the file holds them, each one as its changes from the frame before (inflated), so
// that memory follows what the file really holds; going through them in order rebuilds each frame.
class FrameList {
 public:
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = Frame;
    using difference_type = std::ptrdiff_t;
    using pointer = const Frame*;
    using reference = const Frame&;

    reference operator*() const { return frame_; }
    pointer operator->() const { return &frame_; }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return index_ == other.index_; }

   private:
    friend class FrameList;
    Iterator(const FrameList& list, size_t index);
    void Decode();

    const FrameList* list_;
    size_t index_;         // of the frame held
    size_t block_ = 0;     // the block it came from
    size_t inBlock_ = 0;   // frames of that block decoded so far
    size_t offset_ = 0;    // where the next frame's changes start in it
    Frame frame_;
  };

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Iterator begin() const { return Iterator(*this, 0); }
  Iterator end() const { return Iterator(*this, size_); }
  // Adds a block of count frames, already checked to decode.
  void AddBlock(std::string changes, std::uint32_t count);

 private:
  struct Block {
    std::string changes;
    std::uint32_t count;
  };
  std::vector<Block> blocks_;
  size_t size_ = 0;
};

// A whole recording, read and checked before anything is played.
struct Contents {
  Header header;
  FrameList frames;
  std::uint64_t stateHash = 0;  // at the recorded session's end
  bool complete = true;         // false: the file is cut short (its session died) and has no end
};

// Limits no real session comes near; a file beyond any of them is refused as damaged.
constexpr std::uint64_t kMostFileBytes = 64u << 20;      // the whole file
constexpr std::uint64_t kMostFrames = 60ull * 60 * 60 * 24;  // 24 hours at 60 frames a second
constexpr std::uint32_t kMostFramesPerBlock = 120;       // what the writer puts in a block
constexpr std::uint32_t kMostBlockBytes = 1u << 20;      // a block, packed or inflated
constexpr std::uint64_t kMostChangeBytes = 64u << 20;    // every block's frames, inflated
constexpr size_t kMostTouches = 20;                      // touches in a frame
constexpr size_t kMostKeys = 32;                         // keys held, pressed or released in a frame
constexpr size_t kMostKeyNameBytes = 64;                 // a key's name
constexpr size_t kMostStoredValues = 64;                 // store values in the header
constexpr size_t kMostTextBytes = 4096;                  // a scene name or a stored text in the header
constexpr float kMostScreenSide = 65536;                 // a screen's width or height, in pixels

// Reads and checks the whole file; throws Refused naming the file and the reason (unreadable, a folder or a
// device, not a recording, another format version, beyond a limit above, damaged, cut short). The first bytes
// are checked before the rest is read. With cutShortToo, a file whose session died is read up to its last whole
// block instead of refused.
Contents Read(const std::filesystem::path& file, bool cutShortToo = false);

// Pieces of a file, for making files by hand (tests, the fuzzer): the magic and a version, and one block with its
// framing and checksums (tag 'H' header, 'F' frames, 'E' end).
std::string FileStart(std::uint32_t version = kFormatVersion);
std::string EncodeBlock(char tag, const std::string& payload);

// A hash of every file under the content folder (their paths and bytes).
std::uint64_t HashContentFolder(const std::filesystem::path& folder);

}  // namespace Recording
