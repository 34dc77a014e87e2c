/*
 * Plays a one-shot text effect on a label and uses the label's visibility as the busy flag.
 * OnCreated hides it and records its rest position, Play shows it and starts the tweens, and Reset
 * hides it again, which lets the next Play through.
 */
#include "kitchen/raise_then_dissolve.h"

#include "engine/animation/tween.h"
#include "engine/core/scene_node.h"

namespace Tweens = Platform::Tweens;

void RaiseThenDissolve::OnCreated() {
  label->Show(false);
  initPos = label->Node().LocalPosition();
}

void RaiseThenDissolve::Play(const std::string& text, Platform::Color c) {
  // Besides dropping overlapping texts, this keeps two sequences from moving the same label at
  // once.
  if (label->IsShown()) return;
  label->Show(true);
  label->text = text;
  label->color = c;

  Platform::TextLabel3D& shown = *label;
  const Platform::Color transparent{c.r, c.g, c.b, 0};
  const Platform::Ref<RaiseThenDissolve> self = this;
  // With the defaults the rise fills 0 to 0.5 s and the fade 0.25 to 0.5 s. The fade leaves alpha
  // at 0, so Play must set the colour afresh each time.
  Tweens::Sequence(engine())
      .Append(Tweens::LocalMoveTo(shown.Node(), initPos + Platform::Vector3(0, raiseAmount, 0), raiseDuration))
      .Insert(0.5f * dissolveDuration,
              Tweens::ColorTo([&shown] { return shown.color; }, [&shown](Platform::Color v) { shown.color = v; },
                              transparent, 0.5f * dissolveDuration, shown))
      .SetEase(Platform::Ease::OutSine)
      .OnComplete([self] {
        // The label may live on another node than this component.
        if (self) self->Reset();
      });
}

void RaiseThenDissolve::Reset() {
  label->Show(false);
  label->Node().SetLocalPosition(initPos);
}
