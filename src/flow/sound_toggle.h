#pragma once
// The HUD's sound switch: its icon shows whether sound is on, and its Toggle operation (bound to the button's
// click in content) flips it.
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/ui.h"

class SoundToggle : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("SoundToggle")

  Platform::Ref<Platform::UiImage> icon;
  // Image names for the two states.
  std::string onImage = "SoundOn";
  std::string offImage = "SoundOff";

  void Toggle();

 protected:
  void OnCreated() override { ShowState(); }
  // Also follows switches made elsewhere (the keyboard).
  void AfterFrame() override { ShowState(); }

 private:
  void ShowState();
};
