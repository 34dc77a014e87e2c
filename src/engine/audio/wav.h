#pragma once
// 16-bit PCM WAV files: a writer that streams samples to disk (the header's sizes are filled in on Close), and
// a reader for checking what was written.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace Platform {

class WavWriter {
 public:
  // Creates or truncates the file; Ok() tells whether that worked and Error() why not.
  WavWriter(const std::filesystem::path& file, int sampleRate, int channels = 1);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  bool Ok() const { return error_.empty(); }
  const std::string& Error() const { return error_; }
  // Appends samples (interleaved when there are several channels), each clamped into -1..1.
  bool Write(std::span<const float> samples);
  // Completes the header; later writes fail. Returns Ok().
  bool Close();
  std::uint64_t FramesWritten() const { return samples_ / static_cast<std::uint64_t>(channels_); }

 private:
  void Fail(const std::string& what);
  std::FILE* file_ = nullptr;
  std::string error_;
  int sampleRate_;
  int channels_;
  std::uint64_t samples_ = 0;
  std::vector<std::int16_t> buffer_;
};

struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // interleaved, -1..1
};
// Reads a 16-bit PCM WAV file; throws std::runtime_error naming the file and what is wrong with it.
WavData ReadWav(const std::filesystem::path& file);

}  // namespace Platform
