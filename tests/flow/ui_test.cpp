/*
 * Checks the HUD's widgets, its timed end-of-level overlay and its wiring from level content. The
 * first tests build a HUD by hand through the Hud helper and step the engine frame by frame, so
 * fades and reveals can be checked at set moments of game time. The last ones load a level scene
 * from JSON, where finishing the level calls the HUD through bound callbacks. A first frame
 * usually runs before anything is checked, because that is when the HUD hides its overlay, header
 * and button caption.
 */
#include "flow/ui.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/animation/tween.h"
#include "engine/core/content.h"
#include "engine/core/time.h"
#include "flow/level.h"
#include "flow_test.h"
#include "foundation/channels.h"
#include "input/mobile_input.h"
#include "support/engine_test.h"

using Platform::Color;
using Platform::LayoutRect;
using Platform::UiImage;
using Platform::UiText;
using Platform::Vector2;
using Platform::Vector3;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Must match the logged text exactly, because the tests count messages by it. A changed wording
// would also make the check for zero warnings pass without proving anything.
constexpr const char* kInactiveWarning = "InactiveScript: aborting coroutine.";

// A HUD wired to widgets on nodes of their own, the way a level lays them out.
struct Hud {
  // Wires up each widget before a frame has run, since the HUD touches them on its first frame.
  // The nodes belong to the engine; this struct holds only a plain pointer to the component.
  explicit Hud(Platform::Engine& engine) {
    ui = engine.CreateNode("HUD").AddComponent<UI>();
    ui->levelLabel = Widget<UiText>(engine, "Day");
    ui->message = Widget<UiText>(engine, "Message");
    // The header's own node also needs a layout rectangle, as it has in the level content.
    message().Node().AddComponent<LayoutRect>();
    ui->button = Widget<UiText>(engine, "Caption");
    ui->countLabel = Widget<UiText>(engine, "Count");
    ui->progressContainer = Widget<LayoutRect>(engine, "Bar");
    ui->buttonImg = Widget<UiImage>(engine, "Button");
    ui->overlay = Widget<UiImage>(engine, "Overlay");
    ui->progressFill = Widget<UiImage>(engine, "Fill");
    // As designed in the level: a dark caption on a transparent, hidden button.
    button().color = Color(0, 0, 0, 1);
    buttonImg().color = Color(0.2f, 0.6f, 1, 0);
    buttonImg().Show(false);
  }

  template <class W>
  static W* Widget(Platform::Engine& engine, const char* name) {
    return engine.CreateNode(name).AddComponent<W>();
  }

  UiText& message() const { return *ui->message; }
  UiText& button() const { return *ui->button; }
  UiImage& buttonImg() const { return *ui->buttonImg; }
  UiImage& overlay() const { return *ui->overlay; }
  Vector3 headerScale() const { return message().Node().LocalScale(); }

  UI* ui;
};

// Steps a hand-built HUD by game time. RunUntil advances in whole frames of 1/60 s and allows a
// microsecond of slack, so that rounding in the summed clock doesn't add an extra frame.
class HudTest : public EngineTest {
 protected:
  // Runs frames until this many seconds of game time have passed since `from`.
  void RunUntil(double from, double seconds) {
    while (Platform::Time::MutableClock().gameTime - from < seconds - 1e-6) engine.StepFrame(kFrame);
  }
  double Now() const { return Platform::Time::MutableClock().gameTime; }
  int LiveTweens() { return Platform::Tweens::SystemOf(engine).LiveCount(); }
  Vector3 BarScale() const { return hud.ui->progressContainer->Node().LocalScale(); }

  // Built after the base class has made the engine and before any frame runs, so a test can still
  // change the HUD's settings ahead of its first frame.
  Hud hud{engine};
};

TEST_F(HudTest, RegistersItselfAndHidesTheOverlayBeforeTheFirstFrame) {
  EXPECT_EQ(UI::appearance, hud.ui);
  // The helper hides only the button image, so the caption is still visible here and it is the
  // first frame that hides it.
  EXPECT_TRUE(hud.button().IsShown());
  engine.RunFrames(1);
  EXPECT_FALSE(hud.button().IsShown());
  EXPECT_EQ(hud.message().color, Color(1, 1, 1, 0));
  EXPECT_EQ(hud.overlay().color, Color(0, 0, 0, 0));
}

// Each call moves the fill by a tenth of the remaining distance: 0 becomes 0.1, then 0.1 + 0.09 =
// 0.19, then 0.19 + 0.081 = 0.271. The bar thus nears its value over repeated calls and doesn't
// jump to it.
TEST_F(HudTest, ProgressMovesATenthOfTheWayTowardsTheClampedValue) {
  UiImage& fill = *hud.ui->progressFill;
  fill.SetFillAmount(0);
  for (const float expected : {0.1f, 0.19f, 0.271f}) {
    hud.ui->progress(1);
    EXPECT_FLOAT_EQ(fill.FillAmount(), expected);
  }

  struct Case {
    float start, value, expected;
  };
  // 5 is clamped to 1, so the fill goes from 0 to 0.1 and not to 0.5. -3 is clamped to 0, taking
  // 0.5 to 0.45. A fill already at its value stays put.
  for (const Case c : {Case{0, 5, 0.1f}, Case{0.5f, -3, 0.45f}, Case{0.5f, 0.5f, 0.5f}}) {
    fill.SetFillAmount(c.start);
    hud.ui->progress(c.value);
    EXPECT_FLOAT_EQ(fill.FillAmount(), c.expected) << "from " << c.start << " towards " << c.value;
  }
}

TEST_F(HudTest, LevelShowsTheDay) {
  for (const int day : {1, 12}) {
    hud.ui->level(day);
    EXPECT_EQ(hud.ui->levelLabel->text, fmt::format("Day {}", day));
  }
}

TEST_F(HudTest, CountShowsDeliveredOverTargetAndPunchesTheBarOnce) {
  engine.RunFrames(1);
  hud.ui->target(10);
  EXPECT_EQ(hud.ui->countLabel->text, "0 / 10");
  engine.RunFrames(5);
  EXPECT_EQ(LiveTweens(), 0) << "setting the target never punches";
  EXPECT_EQ(BarScale(), Vector3(1));

  hud.ui->count(3);
  EXPECT_EQ(hud.ui->countLabel->text, "3 / 10");
  EXPECT_EQ(LiveTweens(), 1);
  engine.RunFrames(4);
  // Four frames, about 0.07 s, into the punch the bar is visibly enlarged; a further 0.25 s is
  // enough for it to end and its tween to be gone.
  EXPECT_GT(BarScale().x, 1.1f);
  engine.RunSeconds(0.25f);
  EXPECT_EQ(BarScale(), Vector3(1));
  EXPECT_EQ(LiveTweens(), 0);
}

TEST_F(HudTest, ACountDuringAPunchStillLeavesTheBarAtItsSize) {
  engine.RunFrames(1);
  hud.ui->count(1);
  engine.RunFrames(5);
  ASSERT_GT(BarScale().x, 1.1f);
  // The second count arrives while the bar is enlarged. Taking that momentary scale as the resting
  // size would leave the bar too big for good.
  hud.ui->count(2);
  engine.RunSeconds(0.5f);
  EXPECT_EQ(BarScale(), Vector3(1));
  // No target was set in this test, so it still reads 0.
  EXPECT_EQ(hud.ui->countLabel->text, "2 / 0");
}

TEST_F(HudTest, SetHeaderAndSetButtonWriteTheirTexts) {
  hud.ui->SetHeader("Well done!");
  hud.ui->SetButton("Next day");
  EXPECT_EQ(hud.message().text, "Well done!");
  EXPECT_EQ(hud.button().text, "Next day");
}

// Walks through the overlay's timeline. The layer starts fading at once and reaches its alpha by
// 0.4 s, the header appears from 0.25 s, the button from 1 s, and everything has settled by 1.4 s.
TEST_F(HudTest, ShowOverlayFadesTheLayerThenRevealsTheHeaderThenTheButton) {
  engine.RunFrames(1);
  // An earlier animation of the header must not fight its reveal.
  Platform::Tweens::ScaleTo(hud.message().Node(), Vector3(3), 2);
  const double start = Now();
  hud.ui->ShowOverlay(0.5f);

  // 0.25 s is 15 frames, so this stops after the 14th, the last one on which the header must still
  // be invisible.
  RunUntil(start, 0.25 - kFrame);
  EXPECT_GT(hud.overlay().color.a, 0);
  EXPECT_LT(hud.overlay().color.a, 0.5f);
  EXPECT_EQ(hud.message().color.a, 0) << "the header waits 0.25 s";

  RunUntil(start, 0.25);
  EXPECT_EQ(hud.headerScale(), Vector3(0.75f));
  RunUntil(start, 0.35);
  EXPECT_GT(hud.headerScale().x, 0.75f) << "grows from 0.75 of its size";
  EXPECT_GT(hud.message().color.a, 0);

  RunUntil(start, 0.4);
  EXPECT_FLOAT_EQ(hud.overlay().color.a, 0.5f);

  RunUntil(start, 1 - kFrame);
  EXPECT_FALSE(hud.button().IsShown());
  EXPECT_FALSE(hud.buttonImg().IsShown());
  RunUntil(start, 1);
  EXPECT_TRUE(hud.button().IsShown());
  EXPECT_TRUE(hud.buttonImg().IsShown());
  // The caption was designed dark and opaque; the reveal turns it white and starts it fully
  // transparent.
  EXPECT_EQ(hud.button().color, Color(1, 1, 1, 0));

  RunUntil(start, 1.2);
  EXPECT_GT(hud.button().color.a, 0);
  EXPECT_LT(hud.button().color.a, 1);
  EXPECT_GT(hud.buttonImg().color.a, 0);
  RunUntil(start, 1.4);
  EXPECT_FLOAT_EQ(hud.button().color.a, 1);
  EXPECT_FLOAT_EQ(hud.buttonImg().color.a, 1);
  EXPECT_FLOAT_EQ(hud.message().color.a, 1);
  EXPECT_EQ(hud.headerScale(), Vector3(1));

  // The earlier tween to three times the size would have ended at 2 s, so a look at 2.5 s catches
  // it even if it had only been outpaced for a while.
  RunUntil(start, 2.5);
  EXPECT_EQ(hud.headerScale(), Vector3(1)) << "the earlier animation was stopped";
  EXPECT_FLOAT_EQ(hud.overlay().color.a, 0.5f);
  EXPECT_EQ(log.sink().Count(kInactiveWarning), 0);
}

TEST_F(HudTest, WithoutShowButtonTheOverlayNeverShowsTheButton) {
  hud.ui->showButton = false;
  engine.RunFrames(1);
  hud.ui->ShowOverlay(0.5f);
  engine.RunSeconds(2);
  EXPECT_FALSE(hud.button().IsShown());
  EXPECT_FALSE(hud.buttonImg().IsShown());
  EXPECT_EQ(hud.buttonImg().color.a, 0);
  EXPECT_FLOAT_EQ(hud.message().color.a, 1) << "the header is still revealed";
}

TEST_F(HudTest, OnAnInactiveHudEachRevealWarnsAndOnlyTheLayerFades) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, as the lambdas below capture nothing.
    void (*deactivate)(UI&);
  };
  const Case cases[] = {{"node inactive", [](UI& ui) { ui.Node().SetActive(false); }},
                        {"component disabled", [](UI& ui) { ui.SetEnabled(false); }}};
  for (const Case& c : cases) {
    // Every case builds another HUD in the same engine. Node names repeat, but the widgets are
    // reached through pointers and never looked up by name.
    const Hud inactive(engine);
    // This frame must come before the HUD is deactivated, so that the header and caption are
    // already hidden when the checks look at them.
    engine.RunFrames(1);
    c.deactivate(*inactive.ui);
    log.sink().Clear();
    inactive.ui->ShowOverlay(0.5f);
    EXPECT_EQ(log.sink().Count(kInactiveWarning), 2) << c.what;
    engine.RunSeconds(2);
    EXPECT_FLOAT_EQ(inactive.overlay().color.a, 0.5f) << c.what;
    EXPECT_EQ(inactive.message().color.a, 0) << c.what;
    EXPECT_EQ(inactive.headerScale(), Vector3(1)) << c.what;
    EXPECT_FALSE(inactive.button().IsShown()) << c.what;
  }
}

TEST_F(HudTest, OnButtonPressBroadcastsLevelReloadWithoutPayload) {
  // This fixture adds no Channel of its own, so the test spawns one before subscribing.
  Spawn<Channel>("Channel");
  int calls = 0;
  bool hadPayload = false;
  Channel::Subscribe("Level.Reload", Response::Of(&calls, [&](const std::optional<Payload>& p) {
                       ++calls;
                       hadPayload = p.has_value();
                     }));
  hud.ui->OnButtonPress();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(hadPayload);
}

// A level scene whose end-of-level callbacks the designer bound to the HUD.
class HudContentTest : public FlowTest {
 protected:
  static std::shared_ptr<const Platform::Content> LevelContent(bool showButton) {
    const char* main = kMainTemplate;
    // Doubled braces are literal ones for fmt; only {0} is replaced, and a bool prints as true or
    // false, which is valid JSON. The OnFinish entries set the header's text and start the
    // overlay, and widget references are node paths such as HUD/Button/Caption.
    const std::string level = fmt::format(R"({{ "nodes": [
      {{ "name": "Level", "components": [ {{ "type": "Level", "state": "Playing", "OnFinish": [
          {{ "target": "HUD", "component": "UI", "call": "SetHeader", "arg": "Well done!" }},
          {{ "target": "HUD", "component": "UI", "call": "ShowOverlay", "arg": 0.5 }} ] }} ] }},
      {{ "name": "HUD",
        "components": [ {{ "type": "UI", "showButton": {0}, "levelLabel": "HUD/Day", "message": "HUD/Message",
          "button": "HUD/Button/Caption", "countLabel": "HUD/Count", "progressContainer": "HUD/Bar",
          "buttonImg": "HUD/Button", "overlay": "HUD/Overlay", "progressFill": "HUD/Bar/Fill" }} ],
        "children": [
          {{ "name": "Overlay", "components": [ {{ "type": "UiImage" }} ] }},
          {{ "name": "Day", "components": [ {{ "type": "UiText" }} ] }},
          {{ "name": "Count", "components": [ {{ "type": "UiText" }} ] }},
          {{ "name": "Bar", "components": [ {{ "type": "LayoutRect" }} ],
            "children": [ {{ "name": "Fill", "components": [ {{ "type": "UiImage", "fillAmount": 0 }} ] }} ] }},
          {{ "name": "Message", "components": [ {{ "type": "UiText" }},
            {{ "type": "LayoutRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeOffset": [0, 0] }} ] }},
          {{ "name": "Button", "active": false, "components": [ {{ "type": "UiImage" }} ],
            "children": [ {{ "name": "Caption", "components": [ {{ "type": "UiText" }} ] }} ] }} ] }} ] }})",
                                          showButton);
    return Platform::Content::FromTexts(R"({ "scenes": ["Kitchen"] })",
                                        {{"scenes/Kitchen.json", level}, {"templates/Main.json", main}});
  }
};

TEST_F(HudContentTest, TheHeaderLeavesRoomForTheButtonOnlyWhenThereIsOne) {
  struct Case {
    bool showButton;
    Vector2 sizeOffset;
  };
  // The content gives the header a size offset of 0, so both results come from the HUD. With a
  // button, 140 more units of height are kept free: 180 against 40.
  for (const Case c : {Case{true, {-40, -180}}, Case{false, {-40, -40}}}) {
    Platform::Engine level;
    level.SetContent(LevelContent(c.showButton));
    // No frame is run: the header's size has to be right as soon as Start returns.
    level.Start();
    const LayoutRect* header = level.Find("HUD/Message")->Get<LayoutRect>();
    EXPECT_EQ(header->sizeOffset, c.sizeOffset) << "showButton " << c.showButton;
  }
}

TEST_F(HudContentTest, TheLevelsFinishCallbacksSetTheHeaderAndRevealTheOverlay) {
  engine.SetContent(LevelContent(true));
  engine.Start();
  engine.RunFrames(1);
  ASSERT_TRUE(UI::appearance);
  const UI& hud = *UI::appearance;
  EXPECT_EQ(hud.overlay->color.a, 0);

  Level::current->Finish();
  // Read without running a frame, so the callback must have run inside Finish.
  EXPECT_EQ(hud.message->text, "Well done!");
  // By 1.4 s both delayed reveals are complete. The button's node is inactive in the content, so
  // it takes the reveal to show it.
  engine.RunSeconds(1.4f);
  EXPECT_FLOAT_EQ(hud.overlay->color.a, 0.5f);
  EXPECT_FLOAT_EQ(hud.message->color.a, 1);
  EXPECT_TRUE(hud.button->IsShown());
  EXPECT_TRUE(hud.buttonImg->IsShown());
}

}  // namespace
