/*
 * Keeps an emitter with its own particles for each effect it is given, steps them over time and
 * turns the live ones into sprite quads. Update first drops emitters whose effect is gone, then
 * moves the existing particles, and only then lets effects emit, so a new particle is first drawn
 * at its origin with age 0. AddSprites only reads that state and can serve several views after one
 * Update. All emitters draw from one random stream, so the order of the effects shapes the values
 * each gets.
 */
#include "engine/render/gl/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Platform {
namespace {

// No effect keeps more particles than this alive at once.
constexpr size_t kMostParticles = 400;
// Confetti and puffs slow down in the air by this share of their speed a second.
constexpr float kDrag = 1.6f;

}  // namespace

ParticleSystems::ParticleSystems(std::uint32_t seed) : random_(seed) {}

float ParticleSystems::Uniform(float from, float to) {
  return from + (to - from) * std::uniform_real_distribution<float>(0, 1)(random_);
}

// The returned reference holds only until the next call, since adding an emitter can move the
// others in memory.
ParticleSystems::Emitter& ParticleSystems::EmitterFor(ParticleEffect& effect) {
  // The address alone could also match a new effect placed where a destroyed one was, so the
  // reference must still point to it too.
  for (Emitter& e : emitters_)
    if (e.key == &effect && e.effect.get() == &effect) return e;
  Emitter& e = emitters_.emplace_back();
  e.effect = &effect;
  e.key = &effect;
  return e;
}

// The matrix's translation is the origin and its y column the axis of the cone; an axis scaled to
// nothing falls back to world up.
void ParticleSystems::Emit(Emitter& emitter, const ParticleEffect& effect, const glm::mat4& world, int count) {
  const Vector3 origin(world[3]);
  Vector3 up(world[1]);
  up = glm::length(up) > 1e-6f ? glm::normalize(up) : Vector3(0, 1, 0);
  // The cross product with world y shrinks to nothing as up nears that axis, so x stands in there.
  const Vector3 side = glm::normalize(std::abs(up.y) < 0.9f ? glm::cross(up, Vector3(0, 1, 0)) : Vector3(1, 0, 0));
  const Vector3 other = glm::cross(up, side);
  // The tilt below is drawn by its cosine, which spreads directions evenly over the cone's cap
  // instead of crowding them at the axis. With a spread of 90 degrees, half the particles tilt by
  // more than 60.
  const float spread = glm::radians(std::clamp(effect.spread, 0.0f, 180.0f));
  // When the emitter is full the rest of count is dropped, not made up later.
  for (int i = 0; i < count && emitter.particles.size() < kMostParticles; ++i) {
    Particle p;
    // A direction within the cone: its tilt from up, then a turn about up.
    const float tilt = std::acos(Uniform(std::cos(spread), 1));
    const float turn = Uniform(0, 2 * std::numbers::pi_v<float>);
    const Vector3 direction = up * std::cos(tilt) + (side * std::cos(turn) + other * std::sin(turn)) * std::sin(tilt);
    p.position = origin;
    p.velocity = direction * effect.speed * Uniform(0.6f, 1.2f);
    // The floor keeps the lifetime above zero, because AddSprites divides by it.
    p.lifetime = std::max(0.05f, effect.lifetime * Uniform(0.7f, 1.1f));
    p.size = effect.size * Uniform(0.7f, 1.3f);
    p.angle = Uniform(0, 360);
    p.spin = Uniform(-540, 540);
    p.color = effect.colors.empty()
                  ? Color(1, 1, 1, 1)
                  : effect.colors[std::uniform_int_distribution<size_t>(0, effect.colors.size() - 1)(random_)];
    emitter.particles.push_back(p);
  }
}

void ParticleSystems::Update(const std::vector<EffectDraw>& effects, float dt) {
  // Particles go with their effect (a scene load takes the level's confetti with it).
  std::erase_if(emitters_, [](const Emitter& e) { return !e.effect; });
  // This runs over all emitters, not just this frame's effects, so particles of a hidden effect
  // still live out their time.
  for (Emitter& emitter : emitters_) {
    for (Particle& p : emitter.particles) {
      p.age += dt;
      p.velocity.y -= emitter.effect->gravity * dt;
      // Without the floor at zero, a dt above 0.625 s would make the factor negative and throw
      // particles backwards.
      p.velocity *= std::max(0.0f, 1 - kDrag * dt);
      p.position += p.velocity * dt;
      p.angle += p.spin * dt;
    }
    // Removing particles at their full lifetime keeps the life share in AddSprites below 1, so its
    // fades stay positive.
    std::erase_if(emitter.particles, [](const Particle& p) { return p.age >= p.lifetime; });
  }
  for (const EffectDraw& draw : effects) {
    ParticleEffect& effect = *draw.effect;
    Emitter& emitter = EmitterFor(effect);
    // Copied here because AddSprites takes the look from the emitter, not from the effect.
    emitter.look = effect.look;
    const bool playing = effect.IsPlaying();
    // The burst goes out once, on the change from stopped to playing, and any fraction owed from
    // an earlier play is forgotten.
    if (playing && !emitter.wasPlaying) {
      emitter.owed = 0;
      Emit(emitter, effect, draw.world, std::max(0, effect.burst));
    }
    if (playing) {
      // Carries fractions of a particle from frame to frame: a rate of 30 with a dt of 0.02 owes
      // 0.6, then 1.2, so the second frame emits one and keeps 0.2.
      emitter.owed += std::max(0.0f, effect.rate) * dt;
      const int due = static_cast<int>(emitter.owed);
      emitter.owed -= static_cast<float>(due);
      Emit(emitter, effect, draw.world, due);
    }
    emitter.wasPlaying = playing;
  }
  // An effect that stopped showing (hidden, destroyed) starts afresh when it shows again.
  for (Emitter& emitter : emitters_) {
    const bool shown = std::any_of(effects.begin(), effects.end(),
                                   [&](const EffectDraw& d) { return d.effect == emitter.effect.get(); });
    if (!shown) emitter.wasPlaying = false;
  }
}

void ParticleSystems::AddSprites(SpriteBatch& batch, Vector3 viewRight, Vector3 viewUp) const {
  for (const Emitter& emitter : emitters_) {
    const bool puff = emitter.look == ParticleEffect::Look::Puff;
    for (const Particle& p : emitter.particles) {
      const float life = p.age / p.lifetime;
      SpriteQuad quad;
      Color color = p.color;
      float half = p.size / 2;
      Vector2 extent(half, half);
      const float radians = glm::radians(p.angle);
      Vector3 right = viewRight * std::cos(radians) + viewUp * std::sin(radians);
      Vector3 up = viewUp * std::cos(radians) - viewRight * std::sin(radians);
      if (puff) {
        // Puffs swell and thin out over their life.
        extent *= 1 + life * 1.5f;
        color.a *= (1 - life) * 0.8f;
        // A corner radius as large as the half size rounds the square into a disc.
        quad.cornerRadius = extent.x;
      } else {
        // Paper turns over as it falls: its width comes and goes with the spin.
        extent = {half * std::max(0.15f, std::abs(std::cos(radians * 1.7f))), half * 0.6f};
        // Paper stays at full strength for three quarters of its life, then fades: at a life of
        // 0.9 the factor is 0.4.
        color.a *= std::min(1.0f, (1 - life) * 4);
        quad.cornerRadius = half * 0.1f;
      }
      quad.corners[0] = p.position - right * extent.x - up * extent.y;
      quad.corners[1] = p.position + right * extent.x - up * extent.y;
      quad.corners[2] = p.position + right * extent.x + up * extent.y;
      quad.corners[3] = p.position - right * extent.x + up * extent.y;
      quad.color = color;
      quad.halfSize = extent;
      batch.Add(quad);
    }
  }
}

size_t ParticleSystems::Count() const {
  size_t n = 0;
  for (const Emitter& e : emitters_) n += e.particles.size();
  return n;
}

}  // namespace Platform
