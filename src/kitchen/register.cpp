/*
 * Keeps the level's balance and delivery count and ends the session when either reaches its limit.
 * Add and Remove change the balance, then refresh the label and test for the end; OnFrame only
 * animates the label and feeds the progress display. Money_ is the true balance, while money is a
 * displayed value that trails it when instantChange is off. StopSession runs before the level is
 * told the result, so the balance is stored and play halted by then.
 */
#include "kitchen/register.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/format.h"
#include "engine/core/scene_node.h"
#include "engine/core/time.h"
#include "engine/store/store.h"
#include "flow/difficulty.h"
#include "flow/level.h"
#include "flow/loader.h"
#include "flow/sounds.h"
#include "flow/ui.h"
#include "foundation/colors.h"
#include "foundation/random.h"
#include "input/mobile_input.h"

namespace Tweens = Platform::Tweens;
using Platform::Color;
using Platform::Vector3;
using Utility::Random::Randomly;

Platform::Ref<Register> Register::main;

namespace {

constexpr const char* kStartMoneyKey = "Money.9.5.1";
constexpr const char* kEndMoneyKey = "Money";
// Fraction of the remaining gap that the label's scale and counted money close each frame.
constexpr float kSmoothing = 0.2f;
// The debt throb: label scale swing and its speed in radians per second.
constexpr float kThrobAmount = 0.15f;
constexpr float kThrobSpeed = 8;
constexpr Color kDebtColor{1, 0, 0, 1};
constexpr Color kCreditColor{1, 1, 1, 1};

std::string MoneyText(float value) { return fmt::format("${0}", Platform::FormatGrouped(static_cast<double>(value))); }
// After a change, with a space after the dollar sign.
std::string ChangedMoneyText(float value) {
  return fmt::format("$ {0}", Platform::FormatGrouped(static_cast<double>(value)));
}

}  // namespace

void Register::BeforeFirstFrame() {
  Money_ = std::max(Platform::CurrentStore().GetFloat(kStartMoneyKey, 0), 0.0f);
  main = this;
  moneyLabel->text = MoneyText(Money_);
  // Hue from red (broke) to green (100 or more).
  moneyLabel->color = Utility::Colors::ColorExtensions::H(moneyLabel->color, std::min(Money_ + 5, 105.0f) / 360);
  // The throb is measured from this authored scale, so the label can settle back to it once the
  // debt is cleared.
  mInit = moneyLabel->Node().LocalScale();
  target = Difficulty::manager->targetPizza();
  if (UI* hud = UI::appearance.get()) {
    hud->level(Loader::LevelNumber());
    hud->progress(0);
    hud->target(target);
    hud->count(0);
  }
}

void Register::OnFrame() {
  Vector3 scale = mInit;
  // In debt the target scale swings by 0.15 either side of rest, about once every 0.79 s (2 * pi /
  // 8).
  if (Money_ < 0) scale += Vector3(std::sin(Platform::Time::GameTime() * kThrobSpeed) * kThrobAmount);
  Platform::SceneNode& label = moneyLabel->Node();
  label.SetLocalScale(label.LocalScale() + (scale - label.LocalScale()) * kSmoothing);

  if (!instantChange) {
    // Each frame covers a fifth of what is left: from 0 towards 20 the label reads 4, then 7.2.
    // The step is per frame, so the speed follows the frame rate.
    money += (Money_ - money) * kSmoothing;
    moneyLabel->text = MoneyText(money);
  }
  // The casts avoid integer division: 3 of 10 deliveries gives 0.3, not 0.
  if (UI* hud = UI::appearance.get()) hud->progress(static_cast<float>(delivered) / static_cast<float>(target));
}

void Register::Add(unsigned m) {
  Shake();
  Money_ += static_cast<float>(m);
  ++delivered;
  Platform::Audio::Play(Sounds::Coin);
  if (UI* hud = UI::appearance.get()) hud->count(delivered);
  if (instantChange) moneyLabel->text = ChangedMoneyText(Money_);
  SetColor();
  if (delivered >= target) {
    StopSession();
    Level::current->Finish();
  }
}

void Register::Remove(unsigned m) {
  Shake();
  Money_ -= static_cast<float>(m);
  if (instantChange) moneyLabel->text = ChangedMoneyText(Money_);
  SetColor();
  // Tested after the debit, and the limit itself loses: a balance of 5 less 25 is -20 and fails
  // the level, while -19 plays on.
  if (Money_ <= kFailBalance) {
    StopSession();
    Level::current->Fail();
  }
}

// Exactly zero counts as credit. The first change of balance replaces the hue set at the start.
void Register::SetColor() { moneyLabel->color = Money_ < 0 ? kDebtColor : kCreditColor; }

void Register::Shake() {
  // The previous hop ends where it began, so the new one starts from the register's rest place.
  shake.Complete();
  Platform::SceneNode& self = Node();
  // A draw of 0.5 gives a hop of 0.5625 units and a tilt of 7.5 degrees to either side; over draws
  // from 0 to 1 the tilt stays between 5 and 10 degrees.
  const float height = 0.5f + 0.125f * Randomly::value();
  const float sign = static_cast<float>(Randomly::sign());
  const float wobble = sign * (0.5f + 0.5f * Randomly::value()) * 10;
  shake = Tweens::Sequence(engine());
  shake.Append(Tweens::JumpTo(self, self.Position(), height, 1, 0.4f))
      .Insert(0, Tweens::PunchRotation(self, {wobble, 0, 0}, 0.3f, 4, 1));
}

void Register::StopSession() {
  // Debt is not stored: a level lost at -20 saves 0.
  Platform::CurrentStore().SetFloat(kEndMoneyKey, std::max(Money_, 0.0f));
  if (player) player->SteerWith(MobileInput::disabled);
  if (oven) oven->SetEnabled(false);
}
