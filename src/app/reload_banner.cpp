/*
 * Shows a line of text as a dark red strip across the screen, and takes it down when given an
 * empty line. Show wraps the line, sizes the strip from the resulting rows and builds a new node
 * tree for each change of text. Text reads back the wrapped label, and the destructor destroys the
 * tree if it still exists.
 */
#include "app/reload_banner.h"

#include <algorithm>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/ui.h"

namespace {

// Laid out for a 1080 x 1920 screen, like the HUD: a strip across the screen just below the HUD's top rows
// (day, deliveries, money).
constexpr float kFontSize = 34;
constexpr size_t kLineWidth = 46;
constexpr size_t kMostLines = 7;
constexpr float kTop = 0.84f;

Platform::LayoutRect& Stretch(Platform::SceneNode& node, Platform::Vector2 anchorMin, Platform::Vector2 anchorMax) {
  auto* rect = node.AddComponent<Platform::LayoutRect>();
  rect->anchorMin = anchorMin;
  rect->anchorMax = anchorMax;
  rect->sizeOffset = {0, 0};
  return *rect;
}

}  // namespace

ReloadBanner::~ReloadBanner() {
  if (root_) engine_.Destroy(*root_);
}

// Fills rows greedily, breaking after a space or slash, which stays with its piece and counts
// toward width. With width 5, "a/bcd ef" gives "a/", "bcd" and "ef". The width must be at least 3
// to leave room for the dots.
std::string ReloadBanner::Wrap(const std::string& line, size_t width, size_t lines) {
  std::vector<std::string> out(1);
  size_t i = 0;
  while (i < line.size()) {
    // The next piece: up to and including a space or a slash.
    size_t end = line.find_first_of(" /", i);
    end = end == std::string::npos ? line.size() : end + 1;
    std::string piece = line.substr(i, end - i);
    i = end;
    while (!piece.empty()) {
      if (out.back().size() + piece.size() <= width) {
        out.back() += piece;
        break;
      }
      if (out.back().empty()) {  // a word longer than a line is cut
        out.back() = piece.substr(0, width);
        piece.erase(0, width);
      }
      out.emplace_back();
    }
  }
  std::string text;
  for (size_t l = 0; l < out.size() && l < lines; ++l) {
    std::string row = out[l];
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // Text beyond the last row is dropped; cutting to width - 3 keeps the row within width once
    // the dots are added.
    if (l + 1 == lines && out.size() > lines) row = row.substr(0, width - 3) + "...";
    text += (l ? "\n" : "") + row;
  }
  return text;
}

void ReloadBanner::Show(const std::string& line) {
  // A repeated text is skipped only while its banner exists; if root_ has become empty, the banner
  // is built again.
  if (line == line_ && (line.empty() || root_)) return;
  line_ = line;
  if (root_) {
    root_->SetActive(false);
    engine_.Destroy(*root_);
    root_.reset();
    label_.reset();
  }
  if (line.empty()) return;
  const std::string text = Wrap(line, kLineWidth, kMostLines);
  const size_t rows = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  // A fraction of the 1920 pixel height: seven rows give (297.5 + 40) / 1920, about 0.18.
  const float height = (static_cast<float>(rows) * kFontSize * 1.25f + 40) / 1920;

  Platform::SceneNode& root = engine_.CreateNode("Reload Banner");
  root.SetSaved(false);
  root.AddComponent<Platform::UiCanvas>();
  Stretch(root, {0, 0}, {1, 1});
  Platform::SceneNode& strip = engine_.CreateNode("Strip", &root);
  Stretch(strip, {0, kTop - height}, {1, kTop});
  strip.AddComponent<Platform::UiImage>()->color = {0.62f, 0.08f, 0.08f, 0.92f};
  Platform::SceneNode& message = engine_.CreateNode("Message", &strip);
  Stretch(message, {0.03f, 0}, {0.84f, 1});  // clear of the sound switch on the right
  auto* label = message.AddComponent<Platform::UiText>();
  label->text = text;
  label->fontSize = kFontSize;
  label->alignment = {0, 0.5f};
  root_ = root;
  label_ = label;
}

std::string ReloadBanner::Text() const { return label_ ? label_->text : ""; }
