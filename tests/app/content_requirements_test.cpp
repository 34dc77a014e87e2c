// The game's own content with one piece taken out: every reference the game needs is checked at load, so the
// error names the file, the node and the missing piece before the first frame instead of crashing mid-game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/registration.h"
#include "engine/core/content.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every content file of the game by its path under the content folder (pictures without their bytes, which the
// loader does not read), and the build file.
struct ContentTexts {
  std::string build;
  std::map<std::string, std::string> files;
};

ContentTexts GameContent() {
  ContentTexts texts;
  const fs::path root = EIGHTSLICES_CONTENT_DIR;
  auto read = [](const fs::path& p) {
    std::ifstream in(p);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  texts.build = read(root / "build.json");
  for (const auto& dir : fs::directory_iterator(root))
    if (dir.is_directory())
      for (const auto& file : fs::directory_iterator(dir.path()))
        if (file.path().extension() == ".json" || file.path().extension() == ".png")
          texts.files[(dir.path().filename() / file.path().filename()).string()] =
              file.path().extension() == ".json" ? read(file.path()) : "";
  return texts;
}

// The component of a type on the node of that name (anywhere in the tree), in parsed JSON.
json* FindComponent(json& node, const std::string& nodeName, const std::string& type) {
  if (node.value("name", std::string()) == nodeName && node.contains("components"))
    for (json& c : node["components"])
      if (c.value("type", std::string()) == type) return &c;
  for (const char* key : {"children", "nodes"})
    if (node.contains(key))
      for (json& child : node[key])
        if (json* found = FindComponent(child, nodeName, type)) return found;
  return nullptr;
}

TEST(ContentRequirementsTest, AMissingReferenceTheGameNeedsIsAnErrorAtLoad) {
  RegisterGame();
  struct Case {
    std::string file, node, type, field;  // the field removed; empty: the whole component
    std::string message;
  };
  const Case cases[] = {
      {"scenes/Kitchen.json", "Counter", "Counter", "slotTemplate",
       R"(scenes/Kitchen.json: node "Counter": "Counter" needs "slotTemplate", which is not set)"},
      {"scenes/Kitchen.json", "Counter", "Counter", "slotContainer",
       R"(scenes/Kitchen.json: node "Counter": "Counter" needs "slotContainer", which is not set)"},
      {"scenes/Kitchen.json", "Counter", "Counter", "bottom",
       R"(scenes/Kitchen.json: node "Counter": "Counter" needs "bottom", which is not set)"},
      {"scenes/Kitchen.json", "Oven", "Oven", "product",
       R"(scenes/Kitchen.json: node "Oven": "Oven" needs "product", which is not set)"},
      {"scenes/Kitchen.json", "Crowd", "CrowdMaker", "customerTemplate",
       R"(scenes/Kitchen.json: node "Crowd": "CrowdMaker" needs "customerTemplate", which is not set)"},
      {"scenes/Kitchen.json", "Dumpster", "Dumpster", "body",
       R"(scenes/Kitchen.json: node "Dumpster": "Dumpster" needs "body", which is not set)"},
      {"templates/Cook.json", "Cook", "Carrier", "handler",
       R"(templates/Cook.json: node "Cook": "Carrier" needs "handler", which is not set)"},
      {"scenes/Kitchen.json", "Timer", "Timer", "fill",
       R"(scenes/Kitchen.json: node "HUD/Timer": "Timer" needs "fill", which is not set)"},
      {"scenes/Kitchen.json", "HUD", "UI", "overlay",
       R"(scenes/Kitchen.json: node "HUD": "UI" needs "overlay", which is not set)"},
      {"scenes/Kitchen.json", "Level", "Difficulty", "",
       R"(scenes/Kitchen.json: node "HUD/Timer": "Timer" needs a "Difficulty" in the scene, and there is none)"},
      {"scenes/Kitchen.json", "Exit", "CustomerExit", "",
       R"(scenes/Kitchen.json: node "Crowd": "CrowdMaker" needs a "CustomerExit" in the scene, and there is none)"},
      {"scenes/Kitchen.json", "Exit", "BoxCollider", "",
       R"(scenes/Kitchen.json: node "Exit": "CustomerExit": its object needs a trigger collider for customers to walk into)"},
      // Every scene plays beside the start-up object: the build's scene without its channel is named.
      {"templates/Main.json", "Main", "Channel", "",
       R"(scenes/Kitchen.json: node "Level": "Level" needs a "Channel" in the scene, and there is none)"},
      {"templates/Pizza.json", "Pizza", "Pizza", "slices",
       R"(templates/Pizza.json: node "Pizza": "Pizza" needs "slices", which is not set)"},
      {"templates/Station.json", "Station", "Slot", "box",
       R"(templates/Station.json: node "Station": "Slot" needs "box", which is not set)"},
      {"templates/Station.json", "Box", "PizzaBox", "lid",
       R"(templates/Station.json: node "Station/Box": "PizzaBox" needs "lid", which is not set)"},
      {"templates/Pizza.json", "Slice 3", "Slice", "",
       R"(templates/Pizza.json: node "Pizza": "Pizza": every child of "slices" needs a "Slice"; "Slice 3" has none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.node + " " + c.type + " " + c.field);
    ContentTexts texts = GameContent();
    json doc = json::parse(texts.files.at(c.file), nullptr, true, /*ignore_comments=*/true);
    json* component = FindComponent(doc, c.node, c.type);
    ASSERT_NE(component, nullptr);
    if (c.field.empty()) {
      // Drop the whole component from its node.
      std::function<bool(json&)> drop = [&](json& node) {
        for (const char* key : {"components", "children", "nodes"}) {
          if (!node.contains(key)) continue;
          json& list = node[key];
          for (size_t i = 0; i < list.size(); ++i) {
            if (&list[i] == component) {
              list.erase(i);
              return true;
            }
            if (drop(list[i])) return true;
          }
        }
        return false;
      };
      ASSERT_TRUE(drop(doc));
    } else {
      ASSERT_EQ(component->erase(c.field), 1u);
    }
    texts.files[c.file] = doc.dump();
    try {
      Platform::Content::FromTexts(texts.build, texts.files);
      ADD_FAILURE() << "loaded";
    } catch (const Platform::ContentError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // The content as shipped loads.
  const ContentTexts shipped = GameContent();
  EXPECT_NO_THROW(Platform::Content::FromTexts(shipped.build, shipped.files));
}

// Values a field cannot take (numbers out of range, pictures that do not exist) are refused at load with the
// field's place and the values it accepts; values past the editor's ranges that the game still runs with load.
TEST(ContentRequirementsTest, AValueAFieldCannotTakeIsAnErrorNamingTheFieldAndTheAcceptedValues) {
  RegisterGame();
  struct Case {
    std::string file, node, type;  // node "": the file is the settings object itself
    std::string field;
    json value;
    std::string message;  // the end of the error, after the file and the JSON path; empty: it loads
  };
  const Case cases[] = {
      {"templates/Cook.json", "Cook", "Player", "maximumSpeed", 0, "/maximumSpeed: must be above 0, got 0"},
      {"templates/Cook.json", "Cook", "Player", "acceleration", -25, "/acceleration: must be above 0, got -25"},
      {"templates/Cook.json", "Cook", "Player", "damping", 1.5, "/damping: must be 0..1, got 1.5"},
      {"templates/Customer.json", "Customer", "Player", "damping", -0.1, "/damping: must be 0..1, got -0.1"},
      {"templates/Cook.json", "Cook", "JoystickInput", "sensitivity", 0, "/sensitivity: must be above 0, got 0"},
      {"scenes/Kitchen.json", "Camera", "Camera", "fieldOfView", 180,
       "/fieldOfView: must be above 0 and below 180, got 180"},
      {"scenes/Kitchen.json", "Camera", "Camera", "farClip", 0.2,
       R"(node "Camera": "Camera": "farClip" (0.2) must lie beyond "nearClip" (0.3))"},
      {"scenes/Kitchen.json", "Floor", "BoxCollider", "size", {40, -1, 40}, "/size: must be 0 or more, got -1"},
      {"scenes/Kitchen.json", "Oven", "Oven", "capacity", -1, "/capacity: must be 0 or more, got -1"},
      {"templates/Station.json", "Box", "PizzaBox", "send", -0.5, "/send: must be 0 or more, got -0.5"},
      {"templates/Pizza.json", "Slice 0", "Slice", "overlapDecay", -1, "/overlapDecay: must be 0 or more, got -1"},
      {"scenes/Kitchen.json", "Joystick", "JoystickOverlay", "radius", 1.5,
       "/radius: must be above 0 and at most 1, got 1.5"},
      {"scenes/Kitchen.json", "Sound", "UiImage", "image", "Dsic", "/image: no image file images/Dsic.png"},
      {"scenes/Kitchen.json", "Sound", "SoundToggle", "offImage", "Mute", "/offImage: no image file images/Mute.png"},
      {"followers/KitchenCamera.json", "", "", "movementSpeed", {3, -3, 3}, "movementSpeed: must be 0 or more, got -3"},
      // Outside the editor's ranges, and still meaningful.
      {"templates/Cook.json", "Cook", "Player", "maximumSpeed", 20, ""},
      {"templates/Cook.json", "Cook", "Player", "damping", 0.05, ""},
      {"templates/Cook.json", "Cook", "JoystickInput", "sensitivity", 150, ""},
      {"templates/Station.json", "Box", "PizzaBox", "appear", 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.node + " " + c.type + " " + c.field + " = " + c.value.dump());
    ContentTexts texts = GameContent();
    json doc = json::parse(texts.files.at(c.file), nullptr, true, /*ignore_comments=*/true);
    json* settings = c.node.empty() ? &doc : FindComponent(doc, c.node, c.type);
    ASSERT_NE(settings, nullptr);
    (*settings)[c.field] = c.value;
    texts.files[c.file] = doc.dump();
    std::string error;
    try {
      Platform::Content::FromTexts(texts.build, texts.files);
    } catch (const Platform::ContentError& e) {
      error = e.what();
    }
    if (c.message.empty()) {
      EXPECT_EQ(error, "");
    } else {
      // A settings file is named after the scene that reads it first.
      EXPECT_NE(error.find(c.file + ": "), std::string::npos) << error;
      EXPECT_TRUE(error.ends_with(c.message)) << error;
    }
  }
}

}  // namespace
