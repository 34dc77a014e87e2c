/*
 * Ties the names that content uses to C++ types, member pointers and functions. The compiler
 * checks the pointers but not the strings, so renaming a member leaves its string unchanged, and
 * changing a string breaks any content that still uses the old one. The two functions are separate
 * steps: one fills the registry it is given, the other adds to the shared start-up operations.
 */
#include "flow/components.h"

#include "engine/core/engine.h"
#include "flow/difficulty.h"
#include "flow/game_sound.h"
#include "flow/level.h"
#include "flow/loader.h"
#include "flow/main.h"
#include "flow/sound_toggle.h"
#include "flow/timer.h"
#include "flow/ui.h"

void RegisterFlowComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Loader>("Loader").Field("levelStoreKey", &Loader::levelStoreKey);
  using State = Level::GameState;
  // The enum is matched by these four names, so a new state needs its own entry here before
  // content can name it.
  registry.Register<Level>("Level")
      .Enum("state", &Level::state,
            {{"Started", State::Started},
             {"Playing", State::Playing},
             {"Failed", State::Failed},
             {"Finished", State::Finished}})
      .Field("OnStart", &Level::OnStart)
      .Field("OnPlay", &Level::OnPlay)
      .Field("OnFinish", &Level::OnFinish)
      .Field("OnFail", &Level::OnFail)
      .NeedsInScene("Channel")
      .Operation("Reload", &Level::Reload)
      .Operation("Finish", &Level::Finish)
      .Operation("Fail", &Level::Fail);
  // No fields are exposed because the values are computed from the stored level number before the
  // first frame.
  registry.Register<Difficulty>("Difficulty");
  registry.Register<Main>("Main");
  registry.Register<UI>("UI")
      .Required("levelLabel", &UI::levelLabel)
      .Required("message", &UI::message)
      .Required("button", &UI::button)
      .Required("countLabel", &UI::countLabel)
      .Required("progressContainer", &UI::progressContainer)
      .Required("buttonImg", &UI::buttonImg)
      .Required("overlay", &UI::overlay)
      .Required("progressFill", &UI::progressFill)
      .Field("showButton", &UI::showButton)
      .Operation("HideElements", &UI::HideElements)
      .Operation("SetHeader", &UI::SetHeader)
      .Operation("SetButton", &UI::SetButton)
      .Operation("ShowOverlay", &UI::ShowOverlay)
      .Operation("OnButtonPress", &UI::OnButtonPress);
  registry.Register<Timer>("Timer")
      .Field("amount", &Timer::amount)
      .Required("fill", &Timer::fill)
      .Field("OnTimer", &Timer::OnTimer)
      .NeedsInScene("Difficulty");
  // GameSound reads music and storeKey in OnCreated, so values from content must be in place by
  // then; toggleKey is read each frame.
  registry.Register<GameSound>("GameSound")
      .Field("music", &GameSound::music)
      .Field("storeKey", &GameSound::storeKey)
      .Field("toggleKey", &GameSound::toggleKey);
  registry.Register<SoundToggle>("SoundToggle")
      .Required("icon", &SoundToggle::icon)
      .Image("onImage", &SoundToggle::onImage)
      .Image("offImage", &SoundToggle::offImage)
      .Operation("Toggle", &SoundToggle::Toggle);
}

void RegisterFlowStartupOperations() { Platform::StartupOperations::Register("Main.Load", &Main::Load); }
