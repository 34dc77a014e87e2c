/*
 * Plays whole sessions at the till and checks the money, label, HUD, level state and store that
 * result. The fixture installs an in-memory store, and Open fills it before starting a scene, so
 * the register begins with the money and level a test asks for. Tests then call Add and Remove
 * directly in place of deliveries and penalties, and read the results through Register::main and
 * UI::appearance. Reaching the level's target finishes the session, while falling to -20 fails it;
 * both stop the cook and the oven.
 */
#include "kitchen/register.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/registration.h"
#include "characters/player.h"
#include "engine/core/content.h"
#include "engine/store/store.h"
#include "flow/level.h"
#include "flow/ui.h"
#include "input/mobile_input.h"
#include "kitchen/oven.h"
#include "support/engine_test.h"
#include "support/kitchen_content.h"

namespace {

using Platform::Color;
using Platform::Engine;
using Platform::Vector3;

// Open writes the level number under this key, and the ending tests read it back to see whether
// the level advanced.
constexpr const char* kLevelKey = "Level.027!4#";

// A level scene with what the register talks to: the level spine, the HUD, an oven, the cook and the register
// with its label (scale 2, a saturated blue, so that the hue it starts with shows).
std::string KitchenScene(bool instantChange) {
  constexpr const char* scene = R"({ "nodes": [
    { "name": "Flow", "components": [ { "type": "Channel" }, { "type": "Loader", "enabled": false },
                                      { "type": "Level", "state": "Playing" }, { "type": "Difficulty" } ] },
    { "name": "Hud",
      "components": [ { "type": "UI", "levelLabel": "Hud/Day", "message": "Hud/Message", "button": "Hud/Button",
                        "countLabel": "Hud/Count", "progressContainer": "Hud/Bar", "buttonImg": "Hud/ButtonImage",
                        "overlay": "Hud/Overlay", "progressFill": "Hud/Bar/Fill" } ],
      "children": [
        { "name": "Day", "components": [ { "type": "UiText" } ] },
        { "name": "Message", "components": [ { "type": "UiText" } ] },
        { "name": "Button", "components": [ { "type": "UiText" } ] },
        { "name": "Count", "components": [ { "type": "UiText" } ] },
        { "name": "Bar", "components": [ { "type": "LayoutRect" } ],
          "children": [ { "name": "Fill", "components": [ { "type": "UiImage", "fillAmount": 0 } ] } ] },
        { "name": "ButtonImage", "components": [ { "type": "UiImage" } ] },
        { "name": "Overlay", "components": [ { "type": "UiImage" } ] } ] },
    { "name": "Oven", "components": [ { "type": "Oven", "product": "Pizza" } ] },
    { "name": "Cook", "components": [ { "type": "ConstantInput" }, { "type": "Player", "input": "Cook" } ] },
    { "name": "Register", "position": [0, 1, 0],
      "components": [ { "type": "Register", "oven": "Oven", "player": "Cook", "moneyLabel": "Register/Label",
                        "instantChange": INSTANT } ],
      "children": [ { "name": "Label", "scale": 2, "components": [ { "type": "TextLabel3D", "color": [0, 0, 1] } ] } ] }
  ] })";
  std::string text = scene;
  // The scene is not valid JSON until this placeholder is replaced. The search is case-sensitive,
  // so it skips the "instantChange" key just before it.
  text.replace(text.find("INSTANT"), 7, instantChange ? "true" : "false");
  return text;
}

class RegisterTest : public EngineTest {
 protected:
  RegisterTest() {
    RegisterGame();
    // Comes after RegisterGame, so startup operations added up to this point do not run when a
    // test starts its engine.
    Platform::StartupOperations::Clear();
    MobileInput::ResetState();
    // The store member is initialized before this body runs, so the pointer is already valid.
    Platform::UseStore(store.get());
  }
  // Clears the global pointer before the store member is freed. The engine in the base class is
  // destroyed later still, when no store is installed.
  ~RegisterTest() override { Platform::UseStore(nullptr); }

  // Tests name only the fields they change, and the rest keep these defaults.
  struct Setup {
    int level = 3;  // target 5
    float money = 0;
    bool instantChange = true;
  };

  // Loads the scene into e and runs its first frame.
  void Open(Engine& e, const Setup& setup) {
    // Both values have to be in the store before Start, because the level and the register read
    // them as the scene comes up.
    store->SetInt(kLevelKey, setup.level);
    store->SetFloat("Money.9.5.1", setup.money);
    e.SetContent(Platform::Content::FromTexts(
        R"({ "scenes": ["Kitchen"] })",
        {{"scenes/Kitchen.json", KitchenScene(setup.instantChange)}, {"templates/Pizza.json", PizzaTemplate()}}));
    e.Start();
    e.RunFrames(1);
  }
  void Open(const Setup& setup) { Open(engine, setup); }
  void Open() { Open(engine, Setup()); }

  // Follows the global, so it means the register of the scene opened last. Tests that open a
  // second engine rely on this.
  static Register& Till() { return *Register::main; }
  static Platform::TextLabel3D& Label() { return *Till().moneyLabel; }
  // The cast holds because the scene wires the register's player to the Cook node, which carries a
  // Player.
  static const Player& Cook() { return static_cast<const Player&>(*Till().player); }
  static std::string HudText(const char* child) {
    return UI::appearance->Node().Find(child)->Get<Platform::UiText>()->text;
  }
  static float Bar() { return UI::appearance->progressFill->FillAmount(); }

  static void ExpectColor(Color actual, Color expected, const std::string& what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << ", channel " << i;
  }
  // The session is over: the cook no longer steers and the oven no longer bakes.
  static void ExpectSessionStopped() {
    // Compares identity: a frozen cook points at the one shared disabled input.
    EXPECT_EQ(Cook().input.get(), &MobileInput::disabled);
    EXPECT_FALSE(Till().oven->Enabled());
  }

  std::unique_ptr<Platform::Store> store = Platform::Store::OpenInMemory();
};

TEST_F(RegisterTest, StartsFromTheStoredMoneyNeverBelowZeroWithItsHueAndFillsTheHud) {
  struct Case {
    float stored, money;
    const char* text;
    Color color;  // hue (money + 5) / 360 up to 105 / 360 on the label's saturated colour
  };
  // With 0 money the hue is 5 degrees, so green is 5 / 60. With 1234 it is capped at 105 degrees,
  // between yellow at 60 and green at 120, so red is (120 - 105) / 60 = 0.25.
  const Case cases[] = {
      {-30, 0, "$0", {1, 5.0f / 60, 0, 1}},
      {1234, 1234, "$1,234", {0.25f, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    // Each case gets a new engine but shares the fixture's store, whose two values Open
    // overwrites.
    Engine local;
    Open(local, {.money = c.stored});
    const std::string what = fmt::format("stored {}", c.stored);
    EXPECT_EQ(Till().Money(), c.money) << what;
    EXPECT_EQ(Label().text, c.text) << what;
    ExpectColor(Label().color, c.color, what);
    EXPECT_EQ(HudText("Day"), "Day 3") << what;
    EXPECT_EQ(HudText("Count"), "0 / 5") << what;
    EXPECT_EQ(Bar(), 0) << what;
    EXPECT_EQ(Till().Target(), 5) << what;
    EXPECT_EQ(Level::current->state, Level::GameState::Playing) << what;
  }
}

TEST_F(RegisterTest, ReachingTheTargetStoresTheMoneyFreezesTheCookStopsTheOvenAndFinishes) {
  Open({.level = 1, .money = 5});  // target 1
  // Makes sure the cook can steer beforehand, otherwise the frozen check below would prove
  // nothing.
  ASSERT_NE(Cook().input.get(), &MobileInput::disabled);
  // A single delivery meets the target of 1 and brings the money from 5 to 25.
  Till().Add(20);
  EXPECT_EQ(Till().Money(), 25);
  EXPECT_EQ(Label().text, "$ 25");
  EXPECT_EQ(store->GetFloat("Money", -1), 25);
  ExpectSessionStopped();
  EXPECT_EQ(Level::current->state, Level::GameState::Finished);
  EXPECT_EQ(store->GetInt(kLevelKey), 2);

  // A delivery still in flight after the end is counted and stored; the level ignores the second ending.
  Till().Add(20);
  EXPECT_EQ(Till().Delivered(), 2);
  EXPECT_EQ(store->GetFloat("Money", -1), 45);
  EXPECT_EQ(Level::current->state, Level::GameState::Finished);
  // Still 2 and not 3: a second ending would have advanced the level again.
  EXPECT_EQ(store->GetInt(kLevelKey), 2);
  EXPECT_EQ(log.sink().Count("FINISHED"), 1);
}

TEST_F(RegisterTest, FallingToMinusTwentyFailsAndStoresZero) {
  Open();
  // Lands exactly on the limit, so -20 itself already fails. The next test stops at -19, where
  // play goes on.
  Till().Remove(20);
  EXPECT_EQ(Till().Money(), -20);
  EXPECT_EQ(Label().text, "$ -20");
  // The register keeps its -20, but the stored amount is floored at zero, so the debt does not
  // carry over.
  EXPECT_EQ(store->GetFloat("Money", -1), 0);
  ExpectSessionStopped();
  EXPECT_EQ(Level::current->state, Level::GameState::Failed);
  EXPECT_EQ(store->GetInt(kLevelKey), 3) << "the same level is played again";
}

TEST_F(RegisterTest, DebtTurnsTheLabelRedAndThrobsUntilCreditTurnsItWhite) {
  Open();
  Till().Remove(19);
  ExpectColor(Label().color, {1, 0, 0, 1}, "in debt");
  EXPECT_EQ(Level::current->state, Level::GameState::Playing);
  EXPECT_FALSE(store->HasKey("Money"));
  EXPECT_TRUE(Cook().input.get() != &MobileInput::disabled && Till().oven->Enabled()) << "play goes on";

  // Takes the widest deviation over 60 frames, since a single sample could fall where the throb
  // passes through the starting scale of 2.
  float widest = 0;
  for (int frame = 0; frame < 60; ++frame) {
    engine.RunFrames(1);
    widest = std::max(widest, std::abs(Label().Node().LocalScale().x - 2));
  }
  EXPECT_GT(widest, 0.05f) << "the label throbs about its starting scale";

  // From -19 this gives 1, just enough to be in credit.
  Till().Add(20);
  ExpectColor(Label().color, {1, 1, 1, 1}, "back in credit");
  // Leaves time for the throb to end and the scale to settle at 2 on every axis.
  engine.RunSeconds(2);
  const Vector3 scale = Label().Node().LocalScale();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(scale[i], 2, 1e-3f) << "axis " << i;
}

TEST_F(RegisterTest, TheHudCountsDeliveriesAndTheBarEasesTowardsTheShareDelivered) {
  Open();
  Till().Add(20);
  EXPECT_EQ(HudText("Count"), "1 / 5");
  // The count changes at once, but the bar eases, so it needs time to come within a thousandth of
  // 1 / 5.
  engine.RunSeconds(3);
  EXPECT_NEAR(Bar(), 0.2f, 1e-3f);
  EXPECT_EQ(Level::current->state, Level::GameState::Playing);
}

TEST_F(RegisterTest, TheLabelGainsItsSpaceAtTheFirstChangeOrCountsSmoothlyWithoutOne) {
  Open({.money = 1234});
  EXPECT_EQ(Label().text, "$1,234");
  Till().Remove(2);
  EXPECT_EQ(Label().text, "$ 1,232");

  // A separate engine, because instantChange is fixed in the scene text when it is loaded.
  Engine smooth;
  Open(smooth, {.money = 1234, .instantChange = false});
  // A fifth of 1234 is 246.8, shown rounded.
  EXPECT_EQ(Label().text, "$247") << "the first frame counts a fifth of the way up from 0";
  // The target becomes 1200. The label counts towards it and, unlike in the instant mode above,
  // gains no space after the dollar sign.
  Till().Remove(34);
  smooth.RunSeconds(3);
  EXPECT_EQ(Label().text, "$1,200");
}

TEST_F(RegisterTest, ASecondChangeDuringTheHopCompletesTheFirstAndTheRegisterEndsWhereItStarted) {
  Open();
  Platform::SceneNode& till = Till().Node();
  const Vector3 start = till.Position();
  // Two removals of 1 only reach -2, far from the failing limit, so the session does not end
  // during the hops.
  Till().Remove(1);
  engine.RunSeconds(0.1f);
  ASSERT_GT(till.Position().y, start.y + 0.1f) << "mid-hop";

  Till().Remove(1);
  // No frame has run since the second Remove, so that call itself must have finished the first
  // hop. Starting the next hop from mid-air would leave the register higher each time.
  EXPECT_EQ(till.Position(), start) << "the first hop jumped to its end";
  engine.RunSeconds(1);
  EXPECT_EQ(till.Position(), start);
  const Platform::Quaternion rest = till.Rotation();
  // Uses the absolute value because a quaternion and its negative describe the same rotation, so w
  // may be 1 or -1 when level.
  EXPECT_NEAR(std::abs(rest.w), 1, 1e-5f) << "the wobble settles back level";
}

}  // namespace
