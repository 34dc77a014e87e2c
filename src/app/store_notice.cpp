#include "app/store_notice.h"

#include "app/failure_report.h"
#include "engine/core/engine.h"
#include "engine/render/ui.h"
#include "engine/store/store.h"

StoreNotice::~StoreNotice() { Show(""); }

void StoreNotice::Follow(const Platform::Store& store) {
  if (store.NoticeVersion() != version_) {
    version_ = store.NoticeVersion();
    const std::string& line = store.Notice();
    if (!line.empty()) ReportFailure(line);
    Show(line);
    framesLeft_ = line == "Progress is saved again." ? kGoodNewsFrames : -1;
  } else if (framesLeft_ > 0 && --framesLeft_ == 0) {
    Show("");
  }
}

void StoreNotice::Show(const std::string& line) {
  shownLine_ = engine_ ? line : "";
  if (shown_) {
    shown_->SetActive(false);
    engine_->Destroy(*shown_);
    shown_.reset();
  }
  if (!engine_ || line.empty()) return;
  // A root of its own that scene loads leave alone, laid out for a 1080 x 1920 screen like the HUD: a dark band
  // at the foot of the screen, under everything the player taps.
  Platform::SceneNode& root = engine_->CreateNode("Store Notice");
  root.SetSaved(false);
  root.AddComponent<Platform::UiCanvas>();
  auto* band = root.AddComponent<Platform::LayoutRect>();
  band->anchorMin = {0, 0};
  band->anchorMax = {1, 0.035f};
  band->sizeOffset = {0, 0};
  root.AddComponent<Platform::UiImage>()->color = {0, 0, 0, 0.6f};
  Platform::SceneNode& message = engine_->CreateNode("Message", &root);
  auto* rect = message.AddComponent<Platform::LayoutRect>();
  rect->anchorMin = {0.02f, 0};
  rect->anchorMax = {0.98f, 1};
  rect->sizeOffset = {0, 0};
  auto* text = message.AddComponent<Platform::UiText>();
  text->text = line;
  text->fontSize = 28;
  shown_ = root;
}
