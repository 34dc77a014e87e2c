/*
 * Writes a short mono sound to a temporary WAV file in two pieces, reads it back and compares
 * rate, channels and samples, and checks the error given for a path that cannot be opened.
 */
#include "engine/audio/wav.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

namespace {

TEST(WavTest, StreamedSamplesReadBackWithTheirRateAndACompleteHeader) {
  // The process id keeps test runs at the same time from sharing a file.
  const auto file =
      std::filesystem::temp_directory_path() / ("eightslices-wav-test-" + std::to_string(getpid()) + ".wav");
  std::vector<float> samples;
  for (int i = 0; i < 1000; ++i) samples.push_back(std::sin(i * 0.05f) * 0.8f);
  samples[10] = 1.7f;  // clamped
  {
    Platform::WavWriter writer(file, 22050);
    ASSERT_TRUE(writer.Ok()) << writer.Error();
    EXPECT_TRUE(writer.Write({samples.data(), 400}));
    // Carries on at sample 400, where the first write stopped.
    EXPECT_TRUE(writer.Write({samples.data() + 400, 600}));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(writer.FramesWritten(), 1000u);
  }
  // A 44-byte header, then 1000 samples of two bytes each.
  EXPECT_EQ(std::filesystem::file_size(file), 44u + 2000u);
  const Platform::WavData data = Platform::ReadWav(file);
  EXPECT_EQ(data.sampleRate, 22050);
  EXPECT_EQ(data.channels, 1);
  ASSERT_EQ(data.samples.size(), samples.size());
  // 1.7 was written but full scale is 1, so that is what comes back.
  samples[10] = 1;
  // One step of 16-bit sound is the error allowed for rounding.
  for (size_t i = 0; i < samples.size(); ++i) ASSERT_NEAR(data.samples[i], samples[i], 1.0 / 32767) << i;
  std::filesystem::remove(file);
}

TEST(WavTest, AFileThatCannotBeMadeSaysWhy) {
  Platform::WavWriter writer("/nonexistent-folder/x.wav", 48000);
  EXPECT_FALSE(writer.Ok());
  EXPECT_EQ(writer.Error(), "No such file or directory");
  EXPECT_FALSE(writer.Write(std::vector<float>(10)));
}

}  // namespace
