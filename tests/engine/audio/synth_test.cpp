// The synthesiser and the shipped sound recipes.
#include "engine/audio/synth.h"

#include <gtest/gtest.h>

#include "engine/core/content.h"
#include "support/audio_probe.h"

namespace {

using Platform::ParseSoundRecipe;
using Platform::RenderSound;
using Platform::SoundRecipe;

// Sample positions in these tests are seconds times this rate, so 4800 is 0.1 s and 24000 is half
// a second.
constexpr int kRate = 48000;

// The three arguments after the text mean no parser callback, exceptions on bad JSON, and comments
// skipped.
nlohmann::json Json(const std::string& text) { return nlohmann::json::parse(text, nullptr, true, true); }

TEST(SynthTest, EveryShippedSoundRendersTheSameCleanSamplesEveryTime) {
  const auto recipes = AudioProbe::ShippedRecipes();
  // Guards the loop below, which would pass without checking anything if no recipes were found.
  ASSERT_GE(recipes.size(), 12u);
  for (const auto& [name, recipe] : recipes) {
    SCOPED_TRACE(name);
    const std::vector<float> samples = RenderSound(recipe, kRate);
    // 48000 / 50 is 960 samples, or 20 ms. The assert also stops the case before front(), back()
    // and samples[1] are read from a sound too short to have them.
    ASSERT_GT(samples.size(), kRate / 50u);
    // The float vectors are compared exactly, so a noise wave has to give the same values on each
    // render too.
    EXPECT_EQ(samples, RenderSound(recipe, kRate));
    // The recipe's level is its peak.
    EXPECT_NEAR(AudioProbe::Peak(samples), recipe.level, 1e-5);
    EXPECT_LE(AudioProbe::Peak(samples), 1.0f);
    // The sum is a double because adding many thousands of floats in single precision would lose
    // enough to blur a limit of 1e-4.
    double sum = 0;
    for (float s : samples) sum += s;
    EXPECT_LT(std::abs(sum / samples.size()), 1e-4) << "DC offset";
    if (recipe.loop) {
      // The end runs into the start without a jump.
      EXPECT_LT(std::abs(samples.back() - samples.front()), 0.02f * recipe.level);
    } else {
      // It starts and ends at silence, and no sound opens with a full-scale step.
      EXPECT_EQ(samples.front(), 0.0f);
      EXPECT_LT(std::abs(samples.back()), 1e-4f);
      // The first sample is zero by the check above, so the second one shows how steep the opening
      // is. For a level of 0.5 it has to stay below 0.05.
      EXPECT_LT(std::abs(samples[1]), 0.1f * recipe.level);
    }
  }
}

// The separator belongs to the text, so the result ends with one too. The layer case below relies
// on this and adds a last layer without a comma.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The path is only a label for messages. It is the prefix that each expected error below begins
// with.
SoundRecipe Recipe(const std::string& text) { return ParseSoundRecipe(Json(text), "sounds/Test.json"); }

// Pitches are checked by comparing the strength of single frequencies within a window, given by
// its first sample and its length.
TEST(SynthTest, TonesNotesSlidesAndEnvelopesSoundAsWritten) {
  // A4 from a note name, a tone in Hz, and an octave glide.
  const auto a4 = RenderSound(Recipe(R"({"layers": [{"notes": "A4:1", "legato": 1}]})"), kRate);
  // 466 Hz is the semitone above A4, so a note one step too high fails. The window covers 0.1 s to
  // 0.3 s, past the attack.
  EXPECT_GT(AudioProbe::Level(a4, 4800, 9600, 440, kRate), 20 * AudioProbe::Level(a4, 4800, 9600, 466, kRate));

  // A slide of 12 semitones doubles the frequency, from 500 Hz to 1000 Hz, over the first 0.2 s.
  const auto glide = RenderSound(Recipe(R"({"layers": [{"frequency": 500, "length": 0.5, "slide": 12, "slideTime": 0.2,
                 "envelope": {"sustain": 1}}]})"),
                                 kRate);
  // The window runs from 0.3 s to 0.4 s: after the slide has finished and before the 0.5 s tone
  // ends.
  const size_t late = kRate * 3 / 10, span = kRate / 10;
  EXPECT_GT(AudioProbe::Level(glide, late, span, 1000, kRate), 20 * AudioProbe::Level(glide, late, span, 500, kRate));

  // Both notes of a chord sound; a rest takes its beats.
  const auto chord = RenderSound(Recipe(R"({"tempo": 60, "layers": [{"notes": "-:1 C4+G4:1"}]})"), kRate);
  // At tempo 60 a beat lasts one second, so the rest fills the first 48000 samples. The check
  // stops 10 samples short of the chord's start.
  EXPECT_LT(AudioProbe::Peak({chord.begin(), chord.begin() + kRate - 10}), 1e-3f);
  for (float f : {261.63f, 392.0f}) EXPECT_GT(AudioProbe::Level(chord, kRate + 4800, 24000, f, kRate), 0.02) << f;

  // Held for its length, then gone by the end of the release.
  const auto tone = RenderSound(
      Recipe(R"({"layers": [{"frequency": 300, "length": 0.2, "envelope": {"attack": 0.01, "release": 0.1}}]})"),
      kRate);
  // Ends as the index of the last audible sample. For a silent render it stays 0 and the check
  // below fails.
  size_t last = 0;
  for (size_t i = 0; i < tone.size(); ++i)
    if (std::abs(tone[i]) > 1e-3f) last = i;
  // 0.2 s held plus 0.1 s of release makes 0.3 s, so the attack counts as part of the length and
  // does not add to it.
  EXPECT_NEAR(static_cast<double>(last) / kRate, 0.3, 0.01);

  // A low-pass takes the upper harmonics of a saw away.
  const auto saw = RenderSound(Recipe(R"({"layers": [{"wave": "saw", "frequency": 200, "length": 0.3}]})"), kRate);
  // 3000 Hz is the 15th harmonic of 200 Hz and lies nearly three octaves above the cutoff, while
  // the fundamental lies an octave below it.
  const auto dull = RenderSound(Recipe(R"({"layers": [{"wave": "saw", "frequency": 200, "length": 0.3,
                                         "filter": {"type": "lowpass", "cutoff": 400}}]})"),
                                kRate);
  // Dividing by the fundamental cancels the overall loudness, which may differ between the two
  // renders.
  const double sawRatio =
      AudioProbe::Level(saw, 2400, 9600, 3000, kRate) / AudioProbe::Level(saw, 2400, 9600, 200, kRate);
  const double dullRatio =
      AudioProbe::Level(dull, 2400, 9600, 3000, kRate) / AudioProbe::Level(dull, 2400, 9600, 200, kRate);
  EXPECT_LT(dullRatio, sawRatio / 20);
}

// Messages are compared whole, so changing any wording in the recipe parser means changing it
// here.
TEST(SynthTest, ABadRecipeNamesTheFileThePlaceAndTheReason) {
  struct Case {
    std::string recipe;
    std::string message;
  };
  // Layers in a path count from 0, but notes in a message count from 1. The last case adds up
  // voices: at tempo 1000 ten beats last 0.6 s, so 25 notes take 15 s, and with 8 pitches each
  // that is 120 s a layer. Two layers give 240 s and the third passes 300 s, hence /layers/2,
  // while no layer comes near 120 s of playing time.
  const Case cases[] = {
      {R"({"layers": []})", "sounds/Test.json: /layers: a sound needs a non-empty list of layers"},
      {R"({"level": 1.5, "layers": [{"frequency": 440, "length": 1}]})",
       "sounds/Test.json: /level: expected a number above 0 to 1, got 1.5"},
      {R"({"layers": [{"wave": "sqare", "frequency": 440, "length": 1}]})",
       "sounds/Test.json: /layers/0/wave: unknown wave \"sqare\" (sine, triangle, square, saw or noise)"},
      {R"({"layers": [{"frequency": 440}]})", "sounds/Test.json: /layers/0: a tone needs a \"length\" in seconds"},
      {R"({"layers": [{"frequency": 440, "length": 1, "notes": "C4"}]})",
       "sounds/Test.json: /layers/0: a layer needs either \"frequency\" and \"length\", or \"notes\""},
      {R"({"layers": [{"notes": "C4 H4:2"}]})",
       "sounds/Test.json: /layers/0/notes: note 2 \"H4:2\" is not a note such as C5, F#4:0.5, C4+E4+G4:2 or -:1"},
      {R"({"layers": [{"notes": "C4", "envelope": {"atack": 0.1}}]})",
       "sounds/Test.json: /layers/0/envelope/atack: unknown property"},
      {R"({"layers": [{"notes": "C4", "filter": {"type": "lowpass"}}]})",
       "sounds/Test.json: /layers/0/filter: a filter needs a \"cutoff\""},
      {R"({"loop": true, "layers": [{"frequency": 440, "length": 1}]})",
       "sounds/Test.json: /loop: a looping sound needs at least one note list"},
      // What start-up could not render in a second.
      {R"({"layers": [{"notes": ")" + Repeated("C4:0.01 ", 2001) + R"("}]})",
       "sounds/Test.json: /layers/0/notes: more than 2000 notes in one layer"},
      {R"({"layers": [{"notes": "C4+D4+E4+F4+G4+A4+B4+C5+D5"}]})",
       "sounds/Test.json: /layers/0/notes: note 1 is a chord of more than 8 pitches"},
      {R"({"tempo": 60, "layers": [{"notes": ")" + Repeated("C4 ", 121) + R"("}]})",
       "sounds/Test.json: /layers/0: the layer sounds past 120 s from the sound's start"},
      {R"({"layers": [{"start": 119.5, "frequency": 440, "length": 1}]})",
       "sounds/Test.json: /layers/0: the layer sounds past 120 s from the sound's start"},
      {R"({"layers": [)" + Repeated(R"({"frequency": 440, "length": 1}, )", 16) +
           R"({"frequency": 440, "length": 1}]})",
       "sounds/Test.json: /layers: more than 16 layers"},
      {R"({"tempo": 1000, "layers": [)" +
           Repeated(R"({"notes": ")" + Repeated("C4+E4+G4+C5+E5+G5+C6+E6:10 ", 25) + R"("}, )", 3) +
           R"({"notes": "C4"}]})",
       "sounds/Test.json: /layers/2: the sound's notes add up to more than 300 s of voices (every pitch of every note, "
       "held and released)"},
  };
  for (const Case& c : cases) {
    try {
      Recipe(c.recipe);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.recipe;
    } catch (const Platform::ContentError& e) {
      EXPECT_EQ(e.what(), c.message);
    }
  }
}

}  // namespace
