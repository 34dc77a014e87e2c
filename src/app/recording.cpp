/*
 * Writes a session's raw input and frame times to a file and reads them back for replay. Writer
 * reduces each frame to its changes since the one before, deflates them in blocks and ends with
 * the frame count and a state hash. Read checks each block's framing, checksums and limits,
 * decodes its frames once as a test and keeps the inflated changes, which FrameList::Iterator
 * decodes again one frame at a time. All three must start from the same empty frame, and
 * EncodeFrame and DecodeFrame must agree field by field.
 */
#include "app/recording.h"

#include <fmt/format.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>

namespace Recording {
namespace {

constexpr char kMagic[8] = {'8', 'S', 'L', 'I', 'C', 'E', 'S', 0x1A};
// A file is one header block, then frame blocks, then one end block. Read refuses another order
// and other tags.
constexpr char kHeaderTag = 'H', kFramesTag = 'F', kEndTag = 'E';
// A block holds two seconds of frames; the end of a session that dies is lost at most this far back.
constexpr int kFramesPerBlock = kMostFramesPerBlock;
// The magic and the format version.
constexpr size_t kStartBytes = sizeof kMagic + 4;

// What changed in a frame compared with the one before.
enum Change : std::uint8_t {
  // These eight bits fill the one byte that opens each encoded frame, so a ninth kind of change
  // would need a wider field and a new format version.
  kDuration = 1 << 0,
  kTouches = 1 << 1,
  kButtons = 1 << 2,
  kPointer = 1 << 3,
  kKeys = 1 << 4,
  kAxes = 1 << 5,
  kScreen = 1 << 6,
  kWindow = 1 << 7,  // focus lost or gained, minimised
};

// A field added to the raw input must be recorded too: this stops the build until it is. The fields are listed
// rather than the size written down, which differs between standard libraries and word sizes.
struct RecordedInputFields {
  std::vector<Platform::Touch> touches;
  std::array<bool, 3> pointerHeld, pointerPressed, pointerReleased;
  Platform::Vector2 pointerPosition;
  std::set<std::string, std::less<>> keysHeld, keysPressed, keysReleased;
  float horizontal, vertical;
  Platform::Vector2 screenSize;
  bool focusLost, focusGained, minimised;
};
static_assert(sizeof(Platform::InputFrame) == sizeof(RecordedInputFields),
              "InputFrame changed: record the new field, then add it to RecordedInputFields");

// Packs the three flags into bits 0 to 2: focus lost and minimised together give 1 | 4 = 5.
// DecodeFrame refuses values above 7.
std::uint8_t WindowEvents(const Platform::InputFrame& in) {
  return static_cast<std::uint8_t>(in.focusLost | in.focusGained << 1 | in.minimised << 2);
}

// --- Encoding -------------------------------------------------------------------------------------------------

void PutVarint(std::string& out, std::uint64_t v) {
  // Seven bits a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
  // 0x02, and values below 128 take one byte.
  while (v >= 0x80) {
    out.push_back(static_cast<char>((v & 0x7F) | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. A plain cast of -1 would take ten bytes.
std::uint64_t ZigZag(std::int64_t v) {
  return (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63);
}
// Undoes ZigZag: 5 gives 2 ^ -1 = -3, and 6 gives 3 ^ 0 = 3.
std::int64_t UnZigZag(std::uint64_t v) { return static_cast<std::int64_t>(v >> 1) ^ -static_cast<std::int64_t>(v & 1); }

template <class T>
void PutRaw(std::string& out, T value) {
  std::array<char, sizeof(T)> bytes;
  std::memcpy(bytes.data(), &value, sizeof(T));
  // The file is little-endian on every machine; Cursor::Raw swaps back in the same way.
  if constexpr (std::endian::native == std::endian::big) std::reverse(bytes.begin(), bytes.end());
  out.append(bytes.data(), bytes.size());
}
void PutText(std::string& out, const std::string& text) {
  PutVarint(out, text.size());
  out += text;
}

// Below 2^24 in size a float holds every whole number exactly, so a step added to the previous
// value gives the right coordinate again. Infinity and NaN are not whole.
bool Whole(float v) { return std::isfinite(v) && std::fabs(v) < 16777216.0f && v == std::nearbyint(v); }

// A coordinate: whole pixels as a small step from the one before, anything else as its exact bits.
void PutCoordinate(std::string& out, float value, float previous) {
  if (Whole(value) && Whole(previous)) {
    // The lowest bit tells the two forms apart: 0 for a step, 1 for raw bits. Going from 537 to
    // 540 is a step of 3, zigzagged to 6 and shifted to 12, a single byte.
    PutVarint(out, ZigZag(static_cast<std::int64_t>(value) - static_cast<std::int64_t>(previous)) << 1);
  } else {
    PutVarint(out, 1);
    PutRaw(out, value);
  }
}

// Writes the whole set, not its difference from the last frame; GetKeys clears the old set to
// match.
template <class Set>
void PutKeys(std::string& out, const Set& keys) {
  PutVarint(out, keys.size());
  for (const std::string& key : keys) PutText(out, key);
}

std::uint8_t Buttons(const std::array<bool, 3>& held) {
  return static_cast<std::uint8_t>(held[0] | held[1] << 1 | held[2] << 2);
}

// The four-iterator std::equal also compares the lengths, so a touch added or lifted counts as a
// change. Order matters too: the same touches listed differently are written again.
bool SameTouches(const std::vector<Platform::Touch>& a, const std::vector<Platform::Touch>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Platform::Touch& x, const Platform::Touch& y) {
    return x.id == y.id && x.phase == y.phase &&
           std::bit_cast<std::uint64_t>(x.position) == std::bit_cast<std::uint64_t>(y.position);
  });
}
// Compares bits, not values: NaN equals itself and is not written again each frame, while 0 and -0
// count as different.
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool Same(Platform::Vector2 a, Platform::Vector2 b) { return Same(a.x, b.x) && Same(a.y, b.y); }

// Appends one byte of Change bits and then just the changed fields, so a frame like the one before
// costs a single byte. The fields carry no names or lengths of their own: DecodeFrame must read
// them in exactly this order.
void EncodeFrame(std::string& out, const Frame& f, const Frame& before) {
  const Platform::InputFrame& in = f.input;
  const Platform::InputFrame& was = before.input;
  std::uint8_t changes = 0;
  if (!Same(f.duration, before.duration)) changes |= kDuration;
  if (!SameTouches(in.touches, was.touches)) changes |= kTouches;
  if (in.pointerHeld != was.pointerHeld || in.pointerPressed != was.pointerPressed ||
      in.pointerReleased != was.pointerReleased)
    changes |= kButtons;
  if (!Same(in.pointerPosition, was.pointerPosition)) changes |= kPointer;
  if (in.keysHeld != was.keysHeld || in.keysPressed != was.keysPressed || in.keysReleased != was.keysReleased)
    changes |= kKeys;
  if (!Same(in.horizontal, was.horizontal) || !Same(in.vertical, was.vertical)) changes |= kAxes;
  if (!Same(in.screenSize, was.screenSize)) changes |= kScreen;
  if (WindowEvents(in) != WindowEvents(was)) changes |= kWindow;
  out.push_back(static_cast<char>(changes));
  if (changes & kDuration) PutRaw(out, f.duration);
  if (changes & kTouches) {
    PutVarint(out, in.touches.size());
    for (size_t i = 0; i < in.touches.size(); ++i) {
      const Platform::Touch& t = in.touches[i];
      // Steps run from the touch at the same index in the last frame, whatever its id, and from
      // (0, 0) when there was none. DecodeFrame picks its starting point by the same rule.
      const Platform::Vector2 from = i < was.touches.size() ? was.touches[i].position : Platform::Vector2(0, 0);
      PutVarint(out, ZigZag(t.id));
      out.push_back(static_cast<char>(t.phase));
      PutCoordinate(out, t.position.x, from.x);
      PutCoordinate(out, t.position.y, from.y);
    }
  }
  // Nine bits: held in 0 to 2, pressed in 3 to 5, released in 6 to 8. Button 0 newly pressed and
  // held gives 1 | 1 << 3 = 9.
  if (changes & kButtons)
    PutVarint(out, Buttons(in.pointerHeld) | Buttons(in.pointerPressed) << 3 | Buttons(in.pointerReleased) << 6);
  if (changes & kPointer) {
    // A finger drives the pointer too, so the pointer is mostly where the first touch is.
    if (!in.touches.empty() && Same(in.pointerPosition, in.touches.front().position)) {
      // 1 alone stands for the position of the first touch; 0 is followed by two coordinates. This
      // works because the touches are written, and so decoded, before the pointer.
      out.push_back(1);
    } else {
      out.push_back(0);
      PutCoordinate(out, in.pointerPosition.x, was.pointerPosition.x);
      PutCoordinate(out, in.pointerPosition.y, was.pointerPosition.y);
    }
  }
  if (changes & kKeys) {
    PutKeys(out, in.keysHeld);
    PutKeys(out, in.keysPressed);
    PutKeys(out, in.keysReleased);
  }
  if (changes & kAxes) {
    PutRaw(out, in.horizontal);
    PutRaw(out, in.vertical);
  }
  if (changes & kScreen) {
    PutRaw(out, in.screenSize.x);
    PutRaw(out, in.screenSize.y);
  }
  if (changes & kWindow) out.push_back(static_cast<char>(WindowEvents(in)));
}

// The header's flags.
constexpr std::uint8_t kAutoplayFlag = 1;
// A new flag must also join the mask in DecodeHeader, which refuses bits it does not know.
constexpr std::uint8_t kWebBuildFlag = 2;

// Lays the header out as content hash, seed, flags, scene and stored values, without padding or
// field names. DecodeHeader reads the same order, so a change here is a change of format.
std::string EncodeHeader(const Header& h) {
  std::string out;
  PutRaw(out, h.contentHash);
  PutRaw(out, h.seed);
  out.push_back(static_cast<char>((h.autoplay ? kAutoplayFlag : 0) |
                                  (h.family == Platform::BuildFamily::Web ? kWebBuildFlag : 0)));
  PutText(out, h.scene);
  PutVarint(out, h.store.size());
  for (const StoredValue& v : h.store) {
    PutText(out, v.key);
    // The variant's index is the type tag in the file: 0 int, 1 float, 2 text, as DecodeHeader's
    // switch reads it. Reordering the alternatives would change the format.
    out.push_back(static_cast<char>(v.value.index()));
    if (const int* i = std::get_if<int>(&v.value)) PutRaw(out, static_cast<std::int32_t>(*i));
    if (const float* f = std::get_if<float>(&v.value)) PutRaw(out, *f);
    if (const std::string* s = std::get_if<std::string>(&v.value)) PutText(out, *s);
  }
  return out;
}

// The block's tag and length have a checksum of their own, so that a damaged length is told from a file that
// ends early.
std::uint32_t FramingChecksum(char tag, std::uint32_t length) {
  // Starts the CRC from another value than Checksum does, so the two differ even for an empty
  // payload, where both cover the same bytes.
  std::string framing(1, tag);
  PutRaw(framing, length);
  return static_cast<std::uint32_t>(
      crc32(0x9e3779b9L, reinterpret_cast<const Bytef*>(framing.data()), static_cast<uInt>(framing.size())));
}

// Runs one CRC over tag, length and payload by passing the first result into the second call,
// which saves joining them in a copy. Tag and length are covered so that a payload cannot pass
// under another tag.
std::uint32_t Checksum(char tag, const std::string& payload) {
  std::string framing(1, tag);
  PutRaw(framing, static_cast<std::uint32_t>(payload.size()));
  uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(framing.data()), static_cast<uInt>(framing.size()));
  crc = crc32(crc, reinterpret_cast<const Bytef*>(payload.data()), static_cast<uInt>(payload.size()));
  return static_cast<std::uint32_t>(crc);
}

// --- Decoding -------------------------------------------------------------------------------------------------

// Reads from a span of bytes; any read past the end or any value out of range is damage.
class Cursor {
 public:
  // Keeps a reference to the bytes, which must outlive the cursor. at_ must not start beyond their
  // end: the reads below keep it at or before the end and subtract it from the size without a
  // check.
  Cursor(const std::string& bytes, std::string what, size_t at = 0) : bytes_(bytes), what_(std::move(what)), at_(at) {}
  bool AtEnd() const { return at_ == bytes_.size(); }
  size_t Offset() const { return at_; }
  // Every failed check ends here, with what_ naming the file and block in the message.
  [[noreturn]] void Damaged(const std::string& reason) const { throw Refused(fmt::format("{}: {}", what_, reason)); }

  // Reads what PutVarint wrote, ten bytes at most; the shift would pass 63 bits after that.
  std::uint64_t Varint() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const std::uint8_t b = Byte();
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    Damaged("a number runs on too long");
  }
  std::uint8_t Byte() {
    if (at_ >= bytes_.size()) Damaged("it ends in the middle of a value");
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }
  template <class T>
  T Raw() {
    // Compares with what is left instead of adding to at_, so that the sum cannot overflow.
    if (bytes_.size() - at_ < sizeof(T)) Damaged("it ends in the middle of a value");
    std::array<char, sizeof(T)> raw;
    std::memcpy(raw.data(), bytes_.data() + at_, sizeof(T));
    if constexpr (std::endian::native == std::endian::big) std::reverse(raw.begin(), raw.end());
    at_ += sizeof(T);
    T value;
    std::memcpy(&value, raw.data(), sizeof(T));
    return value;
  }
  // Both limits are checked before the text is copied, so a damaged length cannot ask for a huge
  // allocation.
  std::string Text(size_t most) {
    const std::uint64_t size = Varint();
    if (size > most) Damaged(fmt::format("a text of {} bytes is beyond anything recorded", size));
    if (size > bytes_.size() - at_) Damaged("a text is longer than the data holding it");
    std::string text = bytes_.substr(at_, static_cast<size_t>(size));
    at_ += static_cast<size_t>(size);
    return text;
  }
  // The caller's limit bounds the loop or resize that follows.
  size_t Count(size_t most) {
    const std::uint64_t n = Varint();
    if (n > most) Damaged(fmt::format("a count of {} is beyond anything recorded", n));
    return static_cast<size_t>(n);
  }
  // Reverses PutCoordinate. With 537 before, 12 is even, 12 >> 1 is 6, which unzigzags to 3 and
  // gives 540; 1 means that the float's four bytes follow.
  float Coordinate(float previous) {
    const std::uint64_t v = Varint();
    if (v & 1) {
      if (v != 1) Damaged("a coordinate has an unknown form");
      const auto value = Raw<float>();
      if (!std::isfinite(value)) Damaged("a coordinate is not a finite number");
      return value;
    }
    // The encoder takes steps only from whole coordinates, and the cast below needs a finite value
    // in range.
    if (!Whole(previous)) Damaged("a coordinate step follows a coordinate that is not whole");
    // v >> 1 has at most 63 bits, so the step stays within 2^62 either way and the sum cannot
    // overflow.
    const std::int64_t value = static_cast<std::int64_t>(previous) + UnZigZag(v >> 1);
    // The same bounds as in Whole, so the result can serve as the start of the next step.
    if (value <= -16777216 || value >= 16777216) Damaged("a coordinate is out of range");
    return static_cast<float>(value);
  }

 private:
  const std::string& bytes_;
  std::string what_;
  size_t at_ = 0;
};

template <class Set>
void GetKeys(Cursor& c, Set& keys) {
  keys.clear();
  const size_t n = c.Count(kMostKeys);
  for (size_t i = 0; i < n; ++i) keys.insert(c.Text(kMostKeyNameBytes));
}

// Looks at the lowest three bits only, so callers shift a group down without masking it.
std::array<bool, 3> ButtonsFrom(std::uint64_t bits) { return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0}; }

// Applies one encoded frame to f, reading in the order EncodeFrame writes. Fields without a change
// bit keep their values, so f must hold the result of the frame just before. On damage it throws
// with f half updated, which is why a failed read must not go on from it.
void DecodeFrame(Cursor& c, Frame& f) {
  // f holds the frame before; the changes are applied to it.
  Platform::InputFrame& in = f.input;
  const std::uint8_t changes = c.Byte();
  if (changes & kDuration) {
    f.duration = c.Raw<float>();
    // Written as !(>= 0) so that NaN is refused along with negative values.
    if (!(f.duration >= 0) || f.duration > 3600) c.Damaged("a frame duration is out of range");
  }
  if (changes & kTouches) {
    // The loop below overwrites the touches in place, and each step needs the position from the
    // frame before, so the old list is copied first.
    const std::vector<Platform::Touch> was = in.touches;
    in.touches.resize(c.Count(kMostTouches));
    for (size_t i = 0; i < in.touches.size(); ++i) {
      Platform::Touch& t = in.touches[i];
      const Platform::Vector2 from = i < was.size() ? was[i].position : Platform::Vector2(0, 0);
      const std::int64_t id = UnZigZag(c.Varint());
      if (id < INT32_MIN || id > INT32_MAX) c.Damaged("a touch id is out of range");
      t.id = static_cast<int>(id);
      const std::uint8_t phase = c.Byte();
      // Takes Cancelled as the highest phase; one added after it would be refused here.
      if (phase > static_cast<std::uint8_t>(Platform::TouchPhase::Cancelled)) c.Damaged("a touch has an unknown phase");
      t.phase = static_cast<Platform::TouchPhase>(phase);
      t.position.x = c.Coordinate(from.x);
      t.position.y = c.Coordinate(from.y);
    }
  }
  if (changes & kButtons) {
    const std::uint64_t bits = c.Varint();
    // Nine bits are in use; a tenth or higher one is damage.
    if (bits >> 9) c.Damaged("pointer buttons beyond the three recorded");
    in.pointerHeld = ButtonsFrom(bits);
    in.pointerPressed = ButtonsFrom(bits >> 3);
    in.pointerReleased = ButtonsFrom(bits >> 6);
  }
  if (changes & kPointer) {
    const std::uint8_t where = c.Byte();
    // The touches of this frame are already decoded here. An empty list is refused before front()
    // is called on it.
    if (where == 1) {
      if (in.touches.empty()) c.Damaged("the pointer follows a touch that is not there");
      in.pointerPosition = in.touches.front().position;
    } else if (where == 0) {
      in.pointerPosition.x = c.Coordinate(in.pointerPosition.x);
      in.pointerPosition.y = c.Coordinate(in.pointerPosition.y);
    } else {
      c.Damaged("the pointer has an unknown form");
    }
  }
  if (changes & kKeys) {
    GetKeys(c, in.keysHeld);
    GetKeys(c, in.keysPressed);
    GetKeys(c, in.keysReleased);
  }
  if (changes & kAxes) {
    in.horizontal = c.Raw<float>();
    in.vertical = c.Raw<float>();
    if (!std::isfinite(in.horizontal) || !std::isfinite(in.vertical)) c.Damaged("an axis is not a finite number");
  }
  if (changes & kScreen) {
    in.screenSize.x = c.Raw<float>();
    in.screenSize.y = c.Raw<float>();
    // NaN fails both comparisons.
    for (const float side : {in.screenSize.x, in.screenSize.y})
      if (!(side >= 0 && side <= kMostScreenSide)) c.Damaged("a screen size is out of range");
  }
  if (changes & kWindow) {
    const std::uint8_t events = c.Byte();
    if (events > 7) c.Damaged("a frame has window events this format does not know");
    in.focusLost = events & 1;
    in.focusGained = events & 2;
    in.minimised = events & 4;
  }
}

Header DecodeHeader(Cursor& c) {
  Header h;
  h.contentHash = c.Raw<std::uint64_t>();
  h.seed = c.Raw<std::uint32_t>();
  const std::uint8_t flags = c.Byte();
  // An unknown flag may change what the rest means, so it is refused and not ignored.
  if (flags & ~(kAutoplayFlag | kWebBuildFlag)) c.Damaged("the header has flags this format does not know");
  h.autoplay = flags & kAutoplayFlag;
  h.family = flags & kWebBuildFlag ? Platform::BuildFamily::Web : Platform::BuildFamily::Native;
  h.scene = c.Text(kMostTextBytes);
  const size_t n = c.Count(kMostStoredValues);
  for (size_t i = 0; i < n; ++i) {
    StoredValue v;
    v.key = c.Text(kMostTextBytes);
    switch (c.Byte()) {
      case 0:
        v.value = static_cast<int>(c.Raw<std::int32_t>());
        break;
      case 1:
        v.value = c.Raw<float>();
        break;
      case 2:
        v.value = c.Text(kMostTextBytes);
        break;
      default:
        c.Damaged("a stored value has an unknown type");
    }
    h.store.push_back(std::move(v));
  }
  // Bytes left over mean that writer and reader disagree on the layout, even though the checksum
  // held.
  if (!c.AtEnd()) c.Damaged("the header holds more than it should");
  return h;
}

std::string Deflate(const std::string& raw) {
  // compressBound gives the largest size the result can have. compress2 then sets size to the
  // bytes really used, and the string is cut to that.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("deflating a recording block failed");
  out.resize(size);
  return out;
}

}  // namespace

// --- Writer ---------------------------------------------------------------------------------------------------

Writer::Writer(const std::filesystem::path& file, const Header& header) : path_(file) {
  // "wb" empties a file that is already there.
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) throw Refused(fmt::format("cannot write the recording {}: {}", file.string(), std::strerror(errno)));
  const std::string start = FileStart();
  if (std::fwrite(start.data(), 1, start.size(), file_) != start.size())
    throw Refused(fmt::format("cannot write the recording {}: {}", file.string(), std::strerror(errno)));
  WriteBlock(kHeaderTag, EncodeHeader(header));
  // Deltas start from an empty frame of zero duration.
  previous_ = Frame{};
  // Read and the iterator set the same size by hand. If one of them started elsewhere, a first
  // frame whose screen size equals the writer's start would have no kScreen bit and decode to the
  // wrong size.
  previous_.input.screenSize = {0, 0};
}

// Closes the file without writing pending frames or an end block. A recording destroyed before
// Finish therefore reads as cut short.
Writer::~Writer() {
  if (file_) std::fclose(file_);
}

void Writer::Add(const Frame& frame) {
  EncodeFrame(pending_, frame, previous_);
  // The next frame's changes are taken from this one even across a block's end. Blocks are thus
  // not independent: decoding has to run from the first one.
  previous_ = frame;
  ++frames_;
  if (++pendingFrames_ >= kFramesPerBlock) FlushBlock();
}

void Writer::FlushBlock() {
  // Read refuses a block of 0 frames, so Finish right after a full block must not write one.
  if (pendingFrames_ == 0) return;
  std::string payload;
  PutRaw(payload, static_cast<std::uint32_t>(pendingFrames_));
  // The size before deflating goes along, so that Read can check it against its limits and
  // allocate the exact buffer.
  PutRaw(payload, static_cast<std::uint32_t>(pending_.size()));
  payload += Deflate(pending_);
  WriteBlock(kFramesTag, payload);
  pending_.clear();
  pendingFrames_ = 0;
}

std::string FileStart(std::uint32_t version) {
  // The length is given because kMagic has no terminating zero.
  std::string start(kMagic, sizeof kMagic);
  PutRaw(start, version);
  return start;
}

// Tag (1 byte), length (4), framing checksum (4), payload, checksum (4): 13 bytes around each
// payload. Read's checks for 9 and then length + 4 bytes rest on this layout.
std::string EncodeBlock(char tag, const std::string& payload) {
  std::string block(1, tag);
  PutRaw(block, static_cast<std::uint32_t>(payload.size()));
  PutRaw(block, FramingChecksum(tag, static_cast<std::uint32_t>(payload.size())));
  block += payload;
  PutRaw(block, Checksum(tag, payload));
  return block;
}

void Writer::WriteBlock(char tag, const std::string& payload) {
  const std::string block = EncodeBlock(tag, payload);
  // One write and a flush per block: a session killed later leaves every block before it whole.
  if (std::fwrite(block.data(), 1, block.size(), file_) != block.size() || std::fflush(file_) != 0)
    throw Refused(fmt::format("cannot write the recording {}: {}", path_.string(), std::strerror(errno)));
}

// Writes the pending frames first, as the end block must come last and its count includes them.
// Later calls do nothing, also after a failed one, since finished_ is set before the writing
// starts.
void Writer::Finish(std::uint64_t stateHash) {
  if (finished_) return;
  finished_ = true;
  FlushBlock();
  std::string payload;
  PutRaw(payload, frames_);
  PutRaw(payload, stateHash);
  WriteBlock(kEndTag, payload);
  // fflush has only handed the data to the system; fsync waits until it is on the disk.
  if (fsync(fileno(file_)) != 0 || std::fclose(file_) != 0) {
    file_ = nullptr;
    throw Refused(fmt::format("cannot write the recording {}: {}", path_.string(), std::strerror(errno)));
  }
  // Tells the destructor that the file is already closed.
  file_ = nullptr;
}

// --- Reading --------------------------------------------------------------------------------------------------

namespace {

// The file's bytes, its magic and version checked before the rest is read: a device or a huge file of
// something else is refused on its first bytes.
std::string ReadRecordingFile(const std::filesystem::path& file, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error) throw Refused(fmt::format("cannot read the recording {}: {}", name, error.message()));
  if (fs::is_directory(status)) throw Refused(fmt::format("cannot read the recording {}: it is a folder", name));
  // Checked before opening, since opening a pipe can block and a device may never end.
  if (!fs::is_regular_file(status))
    throw Refused(fmt::format("cannot read the recording {}: it is not a regular file", name));
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Refused(fmt::format("cannot read the recording {}: {}", name, std::strerror(errno)));

  std::string bytes(kStartBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cut to what was read, so that the checks below tell two cases apart: under 8 bytes is no
  // recording, while 10 bytes with the right magic are one cut short inside its version.
  bytes.resize(static_cast<size_t>(in.gcount()));
  if (bytes.size() < sizeof kMagic || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
    throw Refused(fmt::format("{} is not a recording of this game", name));
  if (bytes.size() < kStartBytes) throw Refused(fmt::format("{} is cut short in its header", name));
  Cursor start(bytes, name, sizeof kMagic);
  const auto version = start.Raw<std::uint32_t>();
  // Older versions are refused as well as newer ones; there is no conversion.
  if (version != kFormatVersion)
    throw Refused(fmt::format("{} is a recording of format version {}; this build plays version {}", name, version,
                              kFormatVersion));

  // Read up to one byte past the limit, so that a file that grows meanwhile is caught as well.
  char chunk[65536];
  // The last, partly filled chunk makes read() fail but still has a gcount, so it is appended
  // before the loop ends.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.append(chunk, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMostFileBytes)
      throw Refused(fmt::format("{} is larger than any recording (at most {} MB)", name, kMostFileBytes >> 20));
  }
  // The loop also ends on a read error; bad() tells that from the plain end of the file.
  if (in.bad()) throw Refused(fmt::format("cannot read the recording {}: {}", name, std::strerror(errno)));
  return bytes;
}

}  // namespace

// Returns a recording whose blocks have all been verified, or throws: CutShort when the file stops
// early, Refused for anything else. cutShortToo accepts a missing tail once the header is there
// and keeps the whole blocks before it; a block that fails a check is refused either way.
Contents Read(const std::filesystem::path& file, bool cutShortToo) {
  const std::string name = file.string();
  const std::string bytes = ReadRecordingFile(file, name);
  Cursor file_cursor(bytes, name, kStartBytes);

  Contents contents;
  bool haveHeader = false, haveEnd = false;
  std::uint64_t changeBytes = 0;
  // Lives outside the loop because changes carry over from one block to the next.
  Frame current;
  current.input.screenSize = {0, 0};
  while (!file_cursor.AtEnd()) {
    const size_t at = file_cursor.Offset();
    const std::string cut = fmt::format("{} is cut short after {} frames (the session that wrote it did not end)", name,
                                        contents.frames.size());
    if (haveEnd) throw Refused(fmt::format("{} is damaged: there is data after its end at byte {}", name, at));
    // Tag, length and framing checksum take 1 + 4 + 4 = 9 bytes; fewer means that the writing
    // stopped inside them.
    if (bytes.size() - at < 9) {
      if (cutShortToo && haveHeader) break;
      throw CutShort(cut);
    }
    const char tag = static_cast<char>(file_cursor.Byte());
    const auto length = file_cursor.Raw<std::uint32_t>();
    if (file_cursor.Raw<std::uint32_t>() != FramingChecksum(tag, length))
      throw Refused(fmt::format("{} is damaged: the block at byte {} fails its checksum", name, at));
    if (tag != kHeaderTag && tag != kFramesTag && tag != kEndTag)
      throw Refused(fmt::format("{} is damaged: unknown block at byte {}", name, at));
    if (length > kMostBlockBytes) throw Refused(fmt::format("{} is damaged: a block at byte {} is too long", name, at));
    // The 4 are the checksum after the payload.
    if (bytes.size() - file_cursor.Offset() < static_cast<size_t>(length) + 4) {
      if (cutShortToo && haveHeader) break;
      throw CutShort(cut);
    }
    const std::string payload = bytes.substr(file_cursor.Offset(), length);
    // Moves past the payload copied above; the length check guarantees that these bytes are there.
    for (std::uint32_t i = 0; i < length; ++i) file_cursor.Byte();
    if (file_cursor.Raw<std::uint32_t>() != Checksum(tag, payload))
      throw Refused(fmt::format("{} is damaged: the block at byte {} fails its checksum", name, at));

    Cursor block(payload, fmt::format("{} is damaged in the block at byte {}", name, at));
    if (!haveHeader && tag != kHeaderTag) block.Damaged("the file does not start with its header");
    if (tag == kHeaderTag) {
      if (haveHeader) block.Damaged("a second header");
      contents.header = DecodeHeader(block);
      haveHeader = true;
    } else if (tag == kFramesTag) {
      const auto count = block.Raw<std::uint32_t>();
      const auto rawSize = block.Raw<std::uint32_t>();
      // Writer never writes an empty block, and FrameList's iterator relies on there being none.
      if (count == 0 || count > kMostFramesPerBlock)
        block.Damaged(fmt::format("it claims {} frames (a block holds 1 to {})", count, kMostFramesPerBlock));
      if (rawSize > kMostBlockBytes)
        block.Damaged(fmt::format("its frames claim {} bytes (at most {})", rawSize, kMostBlockBytes));
      if (contents.frames.size() + count > kMostFrames)
        block.Damaged(fmt::format("more frames than any session (at most {})", kMostFrames));
      // Each block is bounded above; this sum bounds the memory that all of them take together
      // once inflated.
      changeBytes += rawSize;
      if (changeBytes > kMostChangeBytes)
        block.Damaged(fmt::format("its frames run past {} MB in all", kMostChangeBytes >> 20));
      std::string raw(rawSize, '\0');
      uLongf size = rawSize;
      const auto* packed = reinterpret_cast<const Bytef*>(payload.data() + block.Offset());
      // The buffer is exactly the claimed size: more data makes uncompress fail, and less leaves
      // size below rawSize.
      if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &size, packed,
                     static_cast<uLong>(payload.size() - block.Offset())) != Z_OK ||
          size != rawSize)
        block.Damaged("its frames do not inflate");
      Cursor frames(raw, fmt::format("{} is damaged in the frames at byte {}", name, at));
      // The decoded frames are thrown away. Decoding them here finds any damage before the replay
      // starts, and current carries the last frame into the next block.
      for (std::uint32_t i = 0; i < count; ++i) DecodeFrame(frames, current);
      if (!frames.AtEnd()) frames.Damaged("more data than frames");
      // The cursor above refers to raw and must not be read after this move.
      contents.frames.AddBlock(std::move(raw), count);
    } else {
      const auto frames = block.Raw<std::uint64_t>();
      contents.stateHash = block.Raw<std::uint64_t>();
      if (!block.AtEnd()) block.Damaged("the end block holds more than it should");
      // Catches a frame block that is missing as a whole, which the checksums of the remaining
      // blocks cannot show.
      if (frames != contents.frames.size())
        block.Damaged(fmt::format("it ends after {} frames but holds {}", frames, contents.frames.size()));
      haveEnd = true;
    }
  }
  // Applies with cutShortToo as well: without a header there is nothing to set up a replay from.
  if (!haveHeader) throw Refused(fmt::format("{} is cut short in its header", name));
  // Reached when the file stops exactly between two blocks, where the length checks in the loop
  // see nothing missing.
  if (!haveEnd && !cutShortToo)
    throw CutShort(fmt::format("{} is cut short after {} frames (the session that wrote it did not end)", name,
                               contents.frames.size()));
  // False only for a cut recording that the caller agreed to; its stateHash was then not read from
  // the file.
  contents.complete = haveEnd;
  return contents;
}

// --- Frames -----------------------------------------------------------------------------------------------------

FrameList::Iterator::Iterator(const FrameList& list, size_t index) : list_(&list), index_(index) {
  // Changes start from an empty frame of zero duration, as the writer's do.
  frame_.input.screenSize = {0, 0};
  // At index size_ nothing is decoded, so an iterator at the end, or on an empty list, does not
  // touch blocks_.
  if (index_ < list_->size_) Decode();
}

FrameList::Iterator& FrameList::Iterator::operator++() {
  // Stepping onto the end leaves the last frame in frame_.
  if (++index_ < list_->size_) Decode();
  return *this;
}

void FrameList::Iterator::Decode() {
  // With blocks of 120 and 30 frames, the 121st call finds inBlock_ at 120 and moves to the start
  // of the second block. frame_ is not reset, because that block's first changes build on the last
  // frame of the first.
  if (inBlock_ == list_->blocks_[block_].count) {
    ++block_;
    inBlock_ = 0;
    offset_ = 0;
  }
  // The blocks decoded when the file was read, so this cannot fail.
  Cursor changes(list_->blocks_[block_].changes, "a recording's frames", offset_);
  DecodeFrame(changes, frame_);
  // The next call builds a new cursor and resumes from this offset.
  offset_ = changes.Offset();
  ++inBlock_;
}

// Blocks must be added in file order and with the exact count of frames they hold; Decode trusts
// both and moves on by one block at a time, so a count of 0 would break it.
void FrameList::AddBlock(std::string changes, std::uint32_t count) {
  blocks_.push_back({std::move(changes), count});
  size_ += count;
}

// Hashes the relative path, size and bytes of the regular files under the folder. The folder's own
// location does not count, so a copy elsewhere gives the same hash.
std::uint64_t HashContentFolder(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error))
    if (it->is_regular_file(error)) files.push_back(fs::relative(it->path(), folder, error));
  // The directory walk has no set order, and the hash depends on the order of what is mixed in.
  std::sort(files.begin(), files.end());
  // FNV-1a over each path and its bytes.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  auto mix = [&hash](const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) hash = (hash ^ static_cast<std::uint8_t>(data[i])) * 0x100000001b3ULL;
  };
  for (const fs::path& relative : files) {
    const std::string path = relative.generic_string();
    // The + 1 takes in the string's terminating zero, which marks where the path ends.
    mix(path.data(), path.size() + 1);
    std::ifstream in(folder / relative, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::uint64_t size = bytes.size();
    // With the size ahead of the bytes, content moved from the end of one file into the next
    // changes the hash.
    mix(reinterpret_cast<const char*>(&size), sizeof size);
    mix(bytes.data(), bytes.size());
  }
  return hash;
}

}  // namespace Recording
