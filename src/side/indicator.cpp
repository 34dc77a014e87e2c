/*
 * Finds the renderer on its own object, swaps its shared material by status, and reads statuses
 * from content.
 */
#include "side/indicator.h"

#include "engine/core/scene_node.h"

void Indicator::OnCreated() {
  renderer = Node().Get<Platform::MeshRenderer>();
  // Must follow the lookup: status does nothing while renderer is empty.
  status(Status::Off);
}

void Indicator::status(Status value) {
  if (!renderer) return;
  switch (value) {
    case Status::On:
      renderer->SetSharedMaterial(on);
      break;
    case Status::Off:
      renderer->SetSharedMaterial(off);
      break;
  }
}

void Platform::FieldCodec<Indicator::Status>::Read(Indicator::Status& out, const nlohmann::json& j, LoadContext&) {
  if (j == "On") {
    out = Indicator::Status::On;
  } else if (j == "Off") {
    out = Indicator::Status::Off;
  } else {
    // The match is exact, so "on" is rejected too, and out keeps its value.
    throw FieldError("expected \"On\" or \"Off\"");
  }
}
