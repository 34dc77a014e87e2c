/*
 * Rolls a character's looks once at creation: a size for the rig, a shared material for each part
 * and one surviving node per set of alternatives. The content reader below rejects parts that
 * leave nothing to choose from.
 */
#include "characters/random_look.h"

#include "engine/core/random.h"

void RandomLook::OnCreated() {
  Platform::RandomStream& random = Platform::CosmeticRandom();
  size_ = random.Range(size.x, size.y);
  if (rig) rig->SetLocalScale(rig->LocalScale() * size_);
  // Multiplied rather than set, so a scale given in content survives: 1.5 at size 0.8 becomes 1.2.
  if (animator) animator->strideScale *= size_;
  for (const Part& part : parts) {
    if (part.materials.empty()) continue;
    const auto& material =
        part.materials[static_cast<size_t>(random.Range(0, static_cast<int>(part.materials.size())))];
    for (const auto& renderer : part.renderers)
      if (renderer) renderer->SetSharedMaterial(material);
  }
  for (const auto& choices : oneOf) {
    if (choices.empty()) continue;
    // The result is used as an index, so the integer range must leave out its upper bound. If the
    // kept entry is null, the whole set ends up inactive.
    const int kept = random.Range(0, static_cast<int>(choices.size()));
    for (size_t i = 0; i < choices.size(); ++i)
      if (choices[i]) choices[i]->SetActive(static_cast<int>(i) == kept);
  }
}

void Platform::FieldCodec<RandomLook::Part>::Read(RandomLook::Part& out, const nlohmann::json& j,
                                                  Platform::LoadContext& ctx) {
  // The size test turns away extra keys, such as a misspelt third one.
  if (!j.is_object() || !j.contains("renderers") || !j.contains("materials") || j.size() != 2)
    throw Platform::FieldError("expected {\"renderers\": [node paths], \"materials\": [names]}");
  Platform::FieldCodec<std::vector<Platform::Ref<Platform::MeshRenderer>>>::Read(out.renderers, j["renderers"], ctx);
  Platform::FieldCodec<std::vector<std::shared_ptr<Platform::Material>>>::Read(out.materials, j["materials"], ctx);
  if (out.renderers.empty() || out.materials.empty())
    throw Platform::FieldError("a part needs at least one renderer and one material");
}
