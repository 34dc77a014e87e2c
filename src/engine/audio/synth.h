#pragma once
// The synthesiser that makes every sound of the game from a recipe, so the game ships no recordings. A recipe
// (content/sounds/<name>.json) is a list of layers; each layer is an oscillator or noise source playing one tone
// or a sequence of notes, shaped by an envelope, an optional pitch slide and vibrato, and an optional filter.
// Rendering is deterministic: the same recipe gives the same samples every time.
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class FilterType { None, LowPass, HighPass, BandPass };

// Attack rises linearly to full; decay falls on a soft curve to the sustain level, which holds until the note's
// length has passed; release then falls to silence. Seconds, sustain 0..1.
struct Envelope {
  float attack = 0.005f;
  float decay = 0.1f;
  float sustain = 0.7f;
  float release = 0.1f;
};

// A resonant two-pole filter whose cutoff may glide (exponentially) to cutoffTo over `time` seconds.
struct FilterSpec {
  FilterType type = FilterType::None;
  float cutoff = 1000;     // Hz
  float cutoffTo = 0;      // Hz; 0 keeps the cutoff
  float time = 0;          // seconds of the glide; 0 means the note's length
  float resonance = 0.7f;  // the filter's Q
};

// One note of a layer: when it starts (seconds from the layer's start), how long it is held before its release,
// and its pitches (a chord when there are several; empty for a rest that still counts in time).
struct SynthNote {
  double start = 0;
  double length = 0;
  std::vector<float> frequencies;
};

struct SynthLayer {
  Wave wave = Wave::Sine;
  float pulseWidth = 0.5f;  // square waves: the share of each cycle spent high
  float gain = 1;
  double start = 0;  // seconds from the start of the sound
  std::vector<SynthNote> notes;
  Envelope envelope;
  float slide = 0;         // semitones the pitch glides by over slideTime
  float slideTime = 0;     // seconds; 0 means the note's length
  float vibratoRate = 0;   // Hz
  float vibratoDepth = 0;  // semitones
  FilterSpec filter;
};

struct SoundRecipe {
  float level = 0.5f;        // the rendered sound's peak, 0..1
  float pitchVariation = 0;  // semitones each play may be detuned by, up or down
  bool loop = false;         // a looping tune: its end runs seamlessly into its start
  double loopLength = 0;     // seconds of one loop (the longest note sequence)
  std::vector<SynthLayer> layers;
};

// Reads a recipe. Throws ContentError naming file, the JSON path and the reason for a bad one.
//   {"level": 0.4, "pitchVariation": 0.3, "tempo": 120, "loop": false, "layers": [layer, ...]}
// A layer: {"wave": "sine|triangle|square|saw|noise", "pulseWidth", "gain", "start",
//   either "frequency" (Hz) with "length" (seconds), or "notes": "C5:0.5 E5:0.5 G5+C6:2 -:1" (pitches joined
//   by + make a chord, - is a rest, the number after : is beats at the sound's tempo, 1 when left out; | may
//   separate bars) with "legato" (share of each note's beats it is held, default 0.9),
//   "envelope": {"attack", "decay", "sustain", "release"}, "slide" (semitones), "slideTime",
//   "vibrato": {"rate", "depth"}, "filter": {"type": "lowpass|highpass|bandpass", "cutoff", "cutoffTo",
//   "time", "resonance"}}.
SoundRecipe ParseSoundRecipe(const nlohmann::json& j, const std::string& file);

// The frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3"; 0 when the name is not a note.
float NoteFrequency(std::string_view name);

// Renders the recipe at sampleRate: mono samples whose peak is the recipe's level, starting and ending at
// silence, without DC offset. A looping recipe renders exactly one loop with its tails folded onto its start.
std::vector<float> RenderSound(const SoundRecipe& recipe, int sampleRate);

}  // namespace Platform
