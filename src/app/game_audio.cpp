/*
 * Sets up the sound outputs of a run and keeps the session that feeds them. The constructor checks
 * the recipes, opens the outputs the options ask for, renders the bank and only then hooks the
 * session to the engine. From then on the engine drives the mixing, and WavFileSink hands its
 * samples to a WAV writer until Finish closes the file. Without an output there is no session, and
 * the other methods have nothing to do.
 */
#include "app/game_audio.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>

#include "app/failure_report.h"
#include "flow/sounds.h"
#include "engine/audio/audio.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_session.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/audio/sound_bank.h"
#include "engine/audio/wav.h"

// Streams the mix into the --audio-out file; a failure ends the writing and is reported when the run ends.
class WavFileSink : public Platform::AudioSink {
 public:
  explicit WavFileSink(std::string path)
      : path_(std::move(path)), writer_(path_, Platform::AudioSession::kSampleRate) {}

  bool Ok() const { return writer_.Ok(); }
  const std::string& Error() const { return writer_.Error(); }
  const std::string& Path() const { return path_; }

  void Write(std::span<const float> samples) override { writer_.Write(samples); }
  bool Close() { return writer_.Close(); }

 private:
  // Must stay declared before writer_: members are initialised in this order, and writer_ is given
  // path_ after the argument was moved into it.
  std::string path_;
  Platform::WavWriter writer_;
};

GameAudio::GameAudio(const Options& options, const Platform::Content& content, Platform::Engine& engine) {
  auto bank = Platform::SoundBank::Read(content);
  bank->Require(Sounds::All);

  std::unique_ptr<WavFileSink> wav;
  if (!options.audioOut.empty()) {
    wav = std::make_unique<WavFileSink>(options.audioOut);
    if (!wav->Ok())
      throw std::invalid_argument(fmt::format("--audio-out: cannot write \"{}\": {}", options.audioOut, wav->Error()));
  }
  std::unique_ptr<Platform::AudioSink> device;
  if (!options.headless) {
    std::string why;
    device = Platform::OpenAudioDevice(Platform::AudioSession::kSampleRate, why);
    if (!device) Platform::Log::Warning(fmt::format("no sound device ({}): the game plays without sound", why));
  }
  if (!wav && !device) return;

  // A file gets the tune from the first frame on, exactly; a device may start it a moment later.
  bank->Render(Platform::AudioSession::kSampleRate, /*waitForLoops=*/wav != nullptr);
  session_ = std::make_unique<Platform::AudioSession>(std::move(bank));
  if (device) session_->AddSink(std::move(device));
  if (wav) {
    // Taken before the move below empties wav; the session owns the sink, so this pointer holds
    // only while session_ lives.
    wav_ = wav.get();
    session_->AddSink(std::move(wav));
  }
  Platform::Audio::Use(session_.get());
  Platform::AudioSession::DriveWith(engine);
}

GameAudio::~GameAudio() { Finish(); }

int GameAudio::SampleRate() const { return session_ ? Platform::AudioSession::kSampleRate : 0; }

void GameAudio::ReplaceSounds(std::shared_ptr<const Platform::SoundBank> bank) {
  if (session_) session_->ReplaceBank(std::move(bank));
}

bool GameAudio::Finish() {
  // With no file nothing can fail, so the answer is true. A second call, such as the destructor's,
  // closes and reports nothing again; it gives the writer's state.
  if (!wav_ || finished_) return !wav_ || wav_->Ok();
  finished_ = true;
  if (wav_->Close()) return true;
  ReportFailure(fmt::format("--audio-out: cannot write \"{}\": {}", wav_->Path(), wav_->Error()));
  return false;
}
