/*
 * Looks up scenes, templates and asset JSON in the maps of loaded content, and reads template
 * fields. Assets share one sorted map keyed "folder/name", which serves both single lookups and
 * folder listings. The pointers handed out lead into the content, so they must not outlive it.
 */
#include "engine/core/content.h"

#include <stdexcept>

#include "engine/core/engine.h"

namespace Platform {

using nlohmann::json;

ContentError::ContentError(const std::string& file, const std::string& where, const std::string& reason)
    : std::runtime_error(file + ": " + (where.empty() ? "" : where + ": ") + reason), file_(file) {}

bool Content::HasScene(std::string_view name) const { return sceneFiles_.contains(name); }

int Content::SceneIndex(std::string_view name) const {
  for (size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i]->name == name) return static_cast<int>(i);
  return -1;
}

const json* Content::AssetJson(std::string_view folder, std::string_view name) const {
  auto it = assets_.find(std::string(folder) + "/" + std::string(name));
  return it == assets_.end() ? nullptr : &it->second;
}

std::vector<std::string> Content::AssetNames(std::string_view folder) const {
  const std::string prefix = std::string(folder) + "/";
  std::vector<std::string> names;
  // Keys with the same prefix lie together in the sorted map: for "sounds" the walk starts at the
  // first key not below "sounds/", turns "sounds/Coin" into "Coin", and stops at the first key of
  // another folder.
  for (auto it = assets_.lower_bound(prefix); it != assets_.end() && it->first.starts_with(prefix); ++it)
    names.push_back(it->first.substr(prefix.size()));
  return names;
}

const Template* Content::FindTemplate(std::string_view name) const {
  auto it = templates_.find(name);
  return it == templates_.end() ? nullptr : it->second.get();
}

const Content& Content::Of(const Engine& engine) {
  const auto* content = dynamic_cast<const Content*>(&engine.Scenes());
  if (!content) throw std::logic_error("the engine's scenes are not loaded content");
  return *content;
}

void FieldCodec<TemplateRef>::Read(TemplateRef& out, const json& j, LoadContext& ctx) {
  if (j.is_null()) {
    out = TemplateRef();
    return;
  }
  if (!j.is_string()) throw FieldError("expected a template name");
  out = ctx.FindTemplate(j.get<std::string>());
}

}  // namespace Platform
