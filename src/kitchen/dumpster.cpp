#include "kitchen/dumpster.h"

#include <fmt/format.h>

#include "engine/audio/audio.h"
#include "engine/core/format.h"
#include "flow/sounds.h"
#include "foundation/random.h"
#include "kitchen/raise_then_dissolve.h"
#include "kitchen/register.h"
#include "pizza/pizza.h"

namespace Tweens = Platform::Tweens;
using Utility::Random::Randomly;

bool Dumpster::Validate(Pizza& /*added*/) { return true; }

void Dumpster::Combine(Pizza& added) { engine().Destroy(added.Node()); }

void Dumpster::OnAfterPut(Pizza& added) {
  const unsigned penalty = kPenaltyPerSlice * added.config->Count();
  if (Register::main) Register::main->Remove(penalty);
  Platform::Audio::Play(Sounds::Dumpster);
  value->Play(fmt::format("-${0}", Platform::FormatGrouped(penalty)), RaiseThenDissolve::red);

  // A new shake starts from the end of the previous one, so the bin always settles back in place.
  shake.Complete();
  // Every random draw is taken into a local first, so they happen in the order written.
  auto r = [] { return 0.5f + 0.5f * Randomly::value(); };
  const float hop = 0.25f + Randomly::value() / 10;
  Platform::TweenSequence sequence = Tweens::Sequence(engine());
  sequence.Append(Tweens::JumpTo(*body, body->Position(), hop, 1, 0.3f));
  const float bodyTilt = -15 * r();
  sequence.Insert(0.01f, Tweens::PunchRotation(*body, {bodyTilt, 0, 0}, 0.7f, 5, 0.3f));
  for (Platform::SceneNode* lid : {lid0.get(), lid1.get()}) {
    if (!lid) continue;  // a bin without lids just hops
    const float flap = -30 * r();
    const float flapDuration = 0.15f + 0.25f * r();
    sequence.Insert(0.1f, Tweens::PunchRotation(*lid, {flap, 0, 0}, flapDuration, 2, 0.03f));
  }
  sequence.SetDelay(r() / 10);
  shake = sequence;

  Combine(added);
}
