#pragma once
// A headless engine ready for level content: the flow's components (and the library ones it builds on) are
// registered, "Main" is spawned at start-up, the touch state is fresh and progress goes to an in-memory store.
#include <memory>

#include "engine/render/ui.h"
#include "engine/store/store.h"
#include "flow/components.h"
#include "foundation/components.h"
#include "input/components.h"
#include "input/mobile_input.h"
#include "support/engine_test.h"

class FlowTest : public EngineTest {
 protected:
  FlowTest() {
    auto& registry = Platform::ComponentRegistry::Global();
    Platform::RegisterUiComponents(registry);
    RegisterFoundationComponents(registry);
    RegisterInputComponents(registry);
    RegisterFlowComponents(registry);
    Platform::StartupOperations::Clear();
    RegisterFlowStartupOperations();
    MobileInput::ResetState();
    Platform::UseStore(store.get());
  }
  ~FlowTest() override {
    Platform::UseStore(nullptr);
    Platform::StartupOperations::Clear();
  }

  // The boot template: the channel, the touch tracker and the loader.
  static constexpr const char* kMainTemplate =
      R"({ "components": [ { "type": "Channel" }, { "type": "MobileInput" }, { "type": "Loader" } ] })";

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};
