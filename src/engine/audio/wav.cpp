/*
 * Stores float samples as 16-bit PCM WAV files and reads such files back. Writing starts with a
 * header that claims no data, appends converted samples while counting them, and on closing goes
 * back to fill in the real size. The first failure closes the file and is kept as the error, and
 * later writes return false. Reading loads the whole file, walks its chunks and returns the first
 * data chunk found after a format chunk, throwing std::runtime_error otherwise.
 */
#include "engine/audio/wav.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace Platform {
namespace {

// 12 bytes of RIFF header, 24 of format chunk and 8 to open the data chunk.
constexpr size_t kHeaderBytes = 44;

void Put16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void Put32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t Get32(const unsigned char* p) {
  // The top byte is cast first because shifting it as an int could reach the sign bit.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The canonical header for dataBytes of 16-bit samples.
void Header(unsigned char* h, int sampleRate, int channels, std::uint32_t dataBytes) {
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes, hence 44 - 8 = 36 plus the data.
  Put32(h + 4, 36 + dataBytes);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);  // PCM
  Put16(h + 22, static_cast<std::uint16_t>(channels));
  Put32(h + 24, static_cast<std::uint32_t>(sampleRate));
  // Bytes per second: 48000 Hz in stereo gives 192000.
  Put32(h + 28, static_cast<std::uint32_t>(sampleRate * channels * 2));
  Put16(h + 32, static_cast<std::uint16_t>(channels * 2));
  Put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, dataBytes);
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& file, int sampleRate, int channels)
    : sampleRate_(sampleRate), channels_(channels) {
  file_ = std::fopen(file.c_str(), "wb");
  if (!file_) {
    error_ = std::strerror(errno);
    return;
  }
  unsigned char header[kHeaderBytes];
  Header(header, sampleRate_, channels_, 0);
  if (std::fwrite(header, 1, kHeaderBytes, file_) != kHeaderBytes) Fail("cannot write");
}

// The result is lost here; call Close first to learn whether the file was completed.
WavWriter::~WavWriter() { Close(); }

void WavWriter::Fail(const std::string& what) {
  if (error_.empty()) error_ = what + (errno ? std::string(": ") + std::strerror(errno) : std::string());
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool WavWriter::Write(std::span<const float> samples) {
  if (!file_) return false;
  // A RIFF file holds at most 4 GiB of samples.
  if ((samples_ + samples.size()) * 2 > std::numeric_limits<std::uint32_t>::max() - kHeaderBytes) {
    // Clears any stale system error, which Fail would otherwise append to the message.
    errno = 0;
    Fail("the file would pass the 4 GiB a WAV file can hold");
    return false;
  }
  buffer_.resize(samples.size());
  for (size_t i = 0; i < samples.size(); ++i)
    buffer_[i] = static_cast<std::int16_t>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  // WAV samples are little-endian, as the machines this game runs on are.
  if (std::fwrite(buffer_.data(), 2, buffer_.size(), file_) != buffer_.size()) {
    Fail("cannot write");
    return false;
  }
  samples_ += samples.size();
  return true;
}

bool WavWriter::Close() {
  // Makes a second call harmless, such as the destructor's after an explicit Close.
  if (!file_) return Ok();
  unsigned char header[kHeaderBytes];
  // The cast cannot cut the size short, since Write refuses samples beyond the 32-bit limit.
  Header(header, sampleRate_, channels_, static_cast<std::uint32_t>(samples_ * 2));
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, kHeaderBytes, file_) != kHeaderBytes) {
    Fail("cannot complete the header");
    return false;
  }
  // Buffered data may only reach the disk here, so a failure counts as a failed write.
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed && error_.empty()) error_ = std::string("cannot close: ") + std::strerror(errno);
  return Ok();
}

WavData ReadWav(const std::filesystem::path& file) {
  auto fail = [&](const std::string& why) { return std::runtime_error(file.string() + ": " + why); };
  std::ifstream in(file, std::ios::binary);
  if (!in) throw fail("cannot be read");
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
    throw fail("not a WAV file");
  WavData data;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::uint32_t size = Get32(bytes.data() + at + 4);
    const unsigned char* body = bytes.data() + at + 8;
    if (at + 8 + size > bytes.size()) throw fail("a chunk runs past the end of the file");
    // A longer format chunk is accepted, and only its first 16 bytes are used.
    if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0 && size >= 16) {
      if (Get16(body) != 1 || Get16(body + 14) != 16) throw fail("not 16-bit PCM");
      data.channels = Get16(body + 2);
      data.sampleRate = static_cast<int>(Get32(body + 4));
      haveFormat = true;
    } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
      if (!haveFormat) throw fail("samples before the format");
      data.samples.resize(size / 2);
      // Divides by the same 32767 that Write multiplies by, so full scale comes back as 1; a
      // stored -32768 lands just below -1.
      for (size_t i = 0; i < data.samples.size(); ++i)
        data.samples[i] = static_cast<std::int16_t>(Get16(body + 2 * i)) / 32767.0f;
      return data;
    }
    // Chunks are padded to an even size: one of 5 bytes takes 8 + 5 + 1 = 14.
    at += 8 + size + (size & 1);
  }
  throw fail("no samples");
}

}  // namespace Platform
