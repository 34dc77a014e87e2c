#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math_types.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

// A money label above a slot: shows a text, rises and fades out, then hides back at its rest position.
class RaiseThenDissolve : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("RaiseThenDissolve")

  // Colours for gains and for losses.
  static inline const Platform::Color green{0.305f, 0.796f, 0.125f, 1};
  static inline const Platform::Color red{0.896f, 0.102f, 0.026f, 1};

  Platform::Ref<Platform::TextLabel3D> label;
  // Raise: how far up the label goes (added to its local y), and in how many seconds.
  float raiseAmount = 1;
  float raiseDuration = 0.5f;
  // Dissolve: seconds from the start until the label has faded out; it fades during the second half.
  float dissolveDuration = 0.5f;

  // Shows text in colour c with the rise and fade; dropped while the label is still showing.
  void Play(const std::string& text, Platform::Color c);

 protected:
  void OnCreated() override;

 private:
  void Reset();

  Platform::Vector3 initPos{0, 0, 0};
};
