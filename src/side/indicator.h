#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/render.h"

// A lamp: switches its object's mesh renderer between an "on" and an "off" material. It shows "off" from
// its creation until told otherwise.
class Indicator : public Platform::Component {
 public:
  PLATFORM_COMPONENT_NAME("Indicator")

  enum class Status { On = 0, Off = 1 };

  // Puts `on` or `off` on the renderer as its shared material; any other value changes nothing.
  void status(Status value);

 protected:
  void OnCreated() override;

 private:
  friend void RegisterSideComponents(Platform::ComponentRegistry& registry);
  Platform::Ref<Platform::MeshRenderer> renderer;
  std::shared_ptr<Platform::Material> on;
  std::shared_ptr<Platform::Material> off;
};

// Statuses in content and in callback arguments: "On" or "Off".
template <>
struct Platform::FieldCodec<Indicator::Status> {
  static void Read(Indicator::Status& out, const nlohmann::json& j, LoadContext& ctx);
};
