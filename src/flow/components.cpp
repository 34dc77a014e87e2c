#include "flow/components.h"

#include "flow/difficulty.h"
#include "flow/level.h"
#include "flow/loader.h"
#include "flow/main.h"
#include "platform/engine.h"

void RegisterFlowComponents(Platform::ComponentRegistry& registry) {
  registry.Register<Loader>("Loader").Field("levelStoreKey", &Loader::levelStoreKey);
  using State = Level::GameState;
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
      .Operation("Reload", &Level::Reload)
      .Operation("Finish", &Level::Finish)
      .Operation("Fail", &Level::Fail);
  registry.Register<Difficulty>("Difficulty");
  registry.Register<Main>("Main");
}

void RegisterFlowStartupOperations() { Platform::StartupOperations::Register("Main.Load", &Main::Load); }
