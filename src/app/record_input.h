#pragma once
#include <cstddef>
#include <optional>
#include <vector>

#include "app/recording.h"
#include "engine/input/input.h"

// Passes on whatever the wrapped backend delivers and writes each frame, with its duration, to a recording.
// It sits between the engine and any backend (scripted, window), so a bot's run and a player's session are
// recorded the same way.
class RecordingInput : public Platform::InputBackend {
 public:
  RecordingInput(Platform::InputBackend& source, Recording::Writer& writer) : source_(source), writer_(writer) {}
  void Poll(Platform::InputFrame& frame) override;
  // Writes the last frame polled; call after its step, before closing the recording.
  void Flush();

 private:
  Platform::InputBackend& source_;
  Recording::Writer& writer_;
  // The frame loop polls before it sets the clock, so a frame's input is written at the next poll (or the
  // flush), when the clock holds that frame's duration. A frame the player's pause held still keeps the clock
  // as it was; its duration is never used, because its replay is held still as well.
  std::optional<Platform::InputFrame> polled_;
};

// Delivers the recorded frames in order, whatever live input there is; after the last one, empty frames.
class ReplayInput : public Platform::InputBackend {
 public:
  explicit ReplayInput(const Recording::FrameList& frames) : next_(frames.begin()), end_(frames.end()) {}
  void Poll(Platform::InputFrame& frame) override;

 private:
  Recording::FrameList::Iterator next_, end_;
};

// The store values a recording keeps: the level, the checkpoint and the money keys the game reads.
std::vector<Recording::StoredValue> StoredValuesToRecord();
// Puts recorded values into the current store.
void RestoreStoredValues(const std::vector<Recording::StoredValue>& values);
