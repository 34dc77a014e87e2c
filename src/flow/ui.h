#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/ui.h"

// The level's heads-up display: the day label, the delivery counter with its progress bar, and the
// end-of-level overlay (dimming layer, header and button) that designers reveal from the level's callbacks.
class UI : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("UI")
  // Runs after the difficulty has computed the level's values.
  int ExecutionOrder() const override { return 0; }

  // The HUD of the loaded level.
  static inline Platform::Ref<UI> appearance;

  Platform::Ref<Platform::UiText> levelLabel;
  Platform::Ref<Platform::UiText> message;
  Platform::Ref<Platform::UiText> button;
  Platform::Ref<Platform::UiText> countLabel;
  Platform::Ref<Platform::LayoutRect> progressContainer;
  Platform::Ref<Platform::UiImage> buttonImg;
  Platform::Ref<Platform::UiImage> overlay;
  Platform::Ref<Platform::UiImage> progressFill;

  // Debug settings: whether the overlay reveals its button.
  bool showButton = true;

  // Write-only values fed by the register.
  // Moves the bar a tenth of the way towards value (clamped to 0..1); written every frame, it eases there.
  void progress(float value);
  // Shows "Day <level>".
  void level(int value);
  // Shows the delivered count and punches the bar.
  void count(int value);
  // Shows the target; never punches.
  void target(int value);

  // Hides the button caption and makes the header and the dimming layer transparent.
  void HideElements();
  void SetHeader(std::string header);
  void SetButton(std::string btn);
  // Fades the dimming layer to alpha, then reveals the header and, with showButton, the button.
  void ShowOverlay(float alpha);
  // Asks for the level to be reloaded over the event channel.
  void OnButtonPress();

 protected:
  void OnCreated() override { appearance = this; }
  void BeforeFirstFrame() override { HideElements(); }
  // There is no editor to apply the layout when a setting changes, so it is applied once loaded.
  void AfterLoad() override { ApplyLayout(); }

 private:
  // Leaves room under the header for the button when there is one.
  void ApplyLayout();
  void ShowCountLabel();
  void RevealHeader();
  void RevealButton();

  int _count = 0;
  int _target = 0;
};
