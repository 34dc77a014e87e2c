#pragma once
#include <memory>
#include <string>

#include "app/recording.h"

class RecordingInput;
struct Options;
namespace Platform {
class Engine;
}

// The content folder a session loads: --content, or the one the build found.
std::string ContentFolder(const Options& options);

// --record: seeds the random source (from the clock when no --seed was given, so that the seed is known),
// and starts the file with what the session starts from. Call after the store holds the starting values.
// Throws Recording::Refused when the file cannot be written.
std::unique_ptr<Recording::Writer> StartRecording(const Options& options);
// Writes the last frame, logs the state hash and closes the recording with it.
void EndRecording(RecordingInput& recorder, Recording::Writer& writer, const Platform::Engine& engine);

// --replay: reads and checks the whole recording, then plays it (in a window unless --headless) with the
// recorded input, frame durations, seed and stored values (in a store of its own: the player's progress is not
// touched), and logs the state hash at the end. Closing the window stops it early. Exit status 0 when the state matches
// the recording's, 1 when the file is refused (nothing is played), 4 when the replay ended in another state.
int RunReplay(const Options& options);
