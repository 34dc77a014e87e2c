#pragma once
#include "engine/core/component.h"
#include "engine/core/content.h"

// Spawns one customer per pizza the level asks for, scattered within 2 units of itself.
class CrowdMaker : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("CrowdMaker")
  // Reads the difficulty before the first frame.
  int ExecutionOrder() const override { return -600; }

  Platform::TemplateRef customerTemplate;

 protected:
  void BeforeFirstFrame() override;
};
