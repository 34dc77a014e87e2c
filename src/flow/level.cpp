/*
 * Lets a level end once: Finish and Fail act only while state is Playing and store the number to
 * play next, after which a tap in OnFrame loads scene 0 again.
 */
#include "flow/level.h"

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "flow/loader.h"
#include "flow/sounds.h"
#include "foundation/channels.h"
#include "input/mobile_input.h"

Platform::Ref<Level> Level::current;

void Level::OnCreated() {
  current = this;
  number = Loader::LevelNumber();
}

void Level::BeforeFirstFrame() { Channel::Reset(); }

void Level::OnFrame() {
  if ((state == GameState::Failed || state == GameState::Finished) && MobileInput::tap()) {
    Platform::Audio::Play(Sounds::Tap);
    Loader::Reload();
  }
}

void Level::Reload() { Loader::Reload(); }

void Level::Finish() {
  if (state != GameState::Playing) return;
  // Set before the callbacks run, so a Finish or Fail called from one of them returns at once.
  state = GameState::Finished;
  Platform::Audio::Play(Sounds::Won);
  OnFinish.Invoke();
  Loader::Next(number + 1);
  Channel::Broadcast("Level.Finished");
  Platform::Log::Info("FINISHED");
}

void Level::Fail() {
  if (state != GameState::Playing) return;
  state = GameState::Failed;
  Platform::Audio::Play(Sounds::Failed);
  OnFail.Invoke();
  Loader::Next(number);
  Channel::Broadcast("Level.Failed");
  Platform::Log::Info("FAILED");
}
