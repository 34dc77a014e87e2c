/*
 * Drives the box through one cycle of tween sequences: Pack grows and shuts it, the stored
 * callback hands control back to the station, Send throws it off the counter, and Initialize
 * restores the resting pose. The busy flag is raised in Pack and lowered only in Initialize, so a
 * callback that never leads to Send leaves the box busy and later packs ignored. Both sequences
 * finish through a weak-style check of the component before touching it.
 */
#include "kitchen/pizza_box.h"

#include "engine/animation/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/rotation.h"
#include "flow/sounds.h"

namespace Tweens = Platform::Tweens;
using Platform::TweenAxis;
using Platform::Vector3;

namespace {

constexpr Vector3 kRestPosition{0, 0.1f, 0};
constexpr float kRestScale = 0.01f;  // practically invisible
constexpr float kLidOpenDegrees = -40;
constexpr float kPackedHeight = 0.2f;
constexpr Vector3 kLidClosed{180, 0, 0};
constexpr Vector3 kSendOffset{4, 0, 0};  // world space, whatever the station's orientation
constexpr float kSendJumpPower = 4;
constexpr float kSendSpinDegreesPerSecond = 900;

}  // namespace

void PizzaBox::Initialize() {
  Platform::SceneNode& box = Node();
  box.SetLocalPosition(kRestPosition);
  box.SetLocalRotation(Platform::Quaternion(1, 0, 0, 0));
  box.SetLocalScale(Vector3(kRestScale));
  lid->SetLocalRotation(Platform::FromEulerDegrees({kLidOpenDegrees, 0, 0}));
  // Dropping the old callback keeps a later pack that sets none from delivering a second time.
  then = nullptr;
  _packing = false;
  money->Stop();
}

PizzaBox& PizzaBox::Pack() {
  Platform::Log::Info("Packing!");
  if (_packing) return *this;
  _packing = true;
  money->Play();
  Platform::Audio::Play(Sounds::Pack);

  Platform::SceneNode& box = Node();
  // The box stands at local x 0, so moving x to 0 is a pause of that length.
  auto hold = [&box](float d) { return Tweens::LocalMoveAxisTo(box, TweenAxis::X, 0, d); };
  // The tweens follow the node, which may outlive this component.
  const Platform::Ref<PizzaBox> self = this;
  // With the default durations the box rises from 0.1 s to 0.55 s, reaching full width at 0.325 s.
  // The lid starts at 0.45 - 0.05 = 0.40 s, so it is already closing while the box finishes
  // growing. The callback is looked up at completion, which is why Pack().Then(...) can set it
  // after the sequence has been built.
  Tweens::Sequence(engine())
      .Append(hold(delay))
      .Append(Tweens::LocalMoveAxisTo(box, TweenAxis::Y, kPackedHeight, appear))
      .Insert(delay, Tweens::ScaleAxisTo(box, TweenAxis::X, 1, 0.5f * appear))
      .Insert(delay, Tweens::ScaleAxisTo(box, TweenAxis::Z, 1, 0.5f * appear))
      .Insert(delay, Tweens::ScaleAxisTo(box, TweenAxis::Y, 1, appear))
      .Insert(appear - 0.5f * delay, Tweens::LocalRotateTo(*lid, kLidClosed, lidClose).SetEase(Platform::Ease::InSine))
      .Append(hold(delay))
      .OnComplete([self] {
        if (!self || !self->then) return;
        // A copy, so that the callback may replace or clear `then` while it runs.
        const auto callback = self->then;
        callback();
      });
  return *this;
}

void PizzaBox::Send() {
  Platform::Log::Info("Done... Sending!");
  Platform::SceneNode& box = Node();
  const Platform::Ref<PizzaBox> self = this;
  // At 0.5 s the spin is 900 * 0.5 = 450 degrees; FullAngles keeps the whole turn instead of the
  // equivalent 90. The shrink takes half of the sequence, so the box has vanished before it lands.
  Tweens::Sequence(engine())
      .Append(Tweens::JumpTo(box, box.Position() + kSendOffset, kSendJumpPower, 1, send))
      .Insert(
          0, Tweens::LocalRotateTo(box, {0, kSendSpinDegreesPerSecond * send, 0}, send, Platform::TurnMode::FullAngles))
      .Insert(0, Tweens::ScaleTo(box, Vector3(0), 0.5f * send))
      .SetEase(Platform::Ease::InSine)
      .OnComplete([self] {
        if (self) self->Initialize();
      });
}
