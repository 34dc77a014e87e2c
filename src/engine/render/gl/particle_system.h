#pragma once
// The particles of every effect: emitted while an effect plays, then moved, spun and faded on their own in
// the world until they die, or their effect is destroyed. Randomness comes from the renderer's own stream, never from
// the game's, so drawing cannot change how a seed plays.
#include <cstdint>
#include <random>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/gl/scene_snapshot.h"
#include "engine/render/gl/sprite_batch.h"
#include "engine/render/render.h"

namespace Platform {

class ParticleSystems {
 public:
  explicit ParticleSystems(std::uint32_t seed = 0x5EED5u);

  // Advances the particles by dt seconds and lets the effects of this frame emit.
  void Update(const std::vector<EffectDraw>& effects, float dt);
  // Adds every live particle as a quad facing a viewer whose picture's right and up are these.
  void AddSprites(SpriteBatch& batch, Vector3 viewRight, Vector3 viewUp) const;
  // How many particles are alive.
  size_t Count() const;

 private:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    Color color;
    float age = 0;
    float lifetime = 1;
    float size = 0.1f;
    float angle = 0;
    float spin = 0;
  };
  struct Emitter {
    Ref<ParticleEffect> effect;
    const ParticleEffect* key = nullptr;
    ParticleEffect::Look look = ParticleEffect::Look::Confetti;
    bool wasPlaying = false;
    float owed = 0;
    std::vector<Particle> particles;
  };
  Emitter& EmitterFor(ParticleEffect& effect);
  void Emit(Emitter& emitter, const ParticleEffect& effect, const glm::mat4& world, int count);
  float Uniform(float from, float to);

  std::vector<Emitter> emitters_;
  std::minstd_rand random_;
};

}  // namespace Platform
