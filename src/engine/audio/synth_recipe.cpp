// Reading sound recipes and note names.
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "engine/audio/synth.h"
#include "engine/core/content.h"

namespace Platform {
namespace {

using nlohmann::json;

// Reads values out of one JSON object, naming the file and the JSON path of whatever is wrong.
class Reader {
 public:
  // Keeps references to j and file, so both must outlive the Reader. Refusing a non-object here
  // lets the other methods look up keys without checking the type again.
  Reader(const json& j, const std::string& file, std::string path) : j_(j), file_(file), path_(std::move(path)) {
    if (!j_.is_object()) Fail("expected an object");
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw ContentError(file_, path_.empty() ? "/" : path_, reason);
  }
  // Names the offending member: "gain" in the first layer is reported as /layers/0/gain.
  [[noreturn]] void Fail(std::string_view key, const std::string& reason) const {
    throw ContentError(file_, path_ + "/" + std::string(key), reason);
  }

  // Turns a misspelt optional key into an error; otherwise its default would silently apply.
  void OnlyKeys(std::initializer_list<std::string_view> keys) const {
    for (const auto& [key, value] : j_.items()) {
      bool known = false;
      for (std::string_view k : keys) known = known || k == key;
      if (!known) Fail(key, "unknown property");
    }
  }

  bool Has(std::string_view key) const { return j_.contains(key); }
  // A missing key throws the JSON library's own exception, not ContentError, so callers check Has
  // first.
  const json& At(std::string_view key) const { return j_.at(std::string(key)); }
  std::string Path(std::string_view key) const { return path_ + "/" + std::string(key); }
  const std::string& File() const { return file_; }

  // A number in [min, max] (the bounds included unless said otherwise).
  float Number(std::string_view key, float fallback, float min, float max, bool aboveMin = false) const {
    // The fallback skips the range check, so a caller can pass one outside the bounds to mean "not
    // given", as ReadFilter does for cutoffTo.
    if (!Has(key)) return fallback;
    const json& v = At(key);
    if (!v.is_number()) Fail(key, "expected a number");
    const double x = v.get<double>();
    if (!std::isfinite(x) || x < min || x > max || (aboveMin && x == min)) {
      const std::string low = (aboveMin ? "above " : "from ") + Format(min);
      Fail(key, "expected a number " + low + " to " + Format(max) + ", got " + Format(static_cast<float>(x)));
    }
    return static_cast<float>(x);
  }

  bool Bool(std::string_view key, bool fallback) const {
    if (!Has(key)) return fallback;
    if (!At(key).is_boolean()) Fail(key, "expected true or false");
    return At(key).get<bool>();
  }

  std::string String(std::string_view key) const {
    if (!At(key).is_string()) Fail(key, "expected a string");
    return At(key).get<std::string>();
  }

 private:
  // std::to_string writes six decimals; this strips the trailing zeros and then the point, so
  // 0.050000 becomes 0.05 and 20000.000000 becomes 20000. It stops at the point, which keeps the
  // zeros of a whole number.
  static std::string Format(float x) {
    std::string s = std::to_string(x);
    while (s.find('.') != std::string::npos && (s.back() == '0' || s.back() == '.')) {
      const bool dot = s.back() == '.';
      s.pop_back();
      if (dot) break;
    }
    return s;
  }

  const json& j_;
  const std::string& file_;
  std::string path_;
};

constexpr float kMaxFrequency = 20000;
constexpr float kMaxSeconds = 120;
// What one sound may ask of the synthesiser, so that every sound of the game renders at start-up in well under a
// second and a few megabytes: the longest one of the game (the tune) is 21 s of four layers.
constexpr size_t kMaxLayers = 16;
constexpr size_t kMaxNotesPerLayer = 2000;
constexpr size_t kMaxChordPitches = 8;
constexpr double kMaxSoundSeconds = kMaxSeconds;  // from the sound's start to the end of its last release
// RenderNote runs one oscillator per pitch over the whole note, so this sum bounds the rendering
// work where the length limit alone would not: many layers and chords can sound at once.
constexpr double kMaxVoiceSeconds = 300;          // every pitch of every note, held and released, added up

Wave ReadWave(const Reader& r) {
  if (!r.Has("wave")) return Wave::Sine;
  const std::string name = r.String("wave");
  if (name == "sine") return Wave::Sine;
  if (name == "triangle") return Wave::Triangle;
  if (name == "square") return Wave::Square;
  if (name == "saw") return Wave::Saw;
  if (name == "noise") return Wave::Noise;
  r.Fail("wave", "unknown wave \"" + name + "\" (sine, triangle, square, saw or noise)");
}

// A missing envelope, or a missing key within one, keeps the defaults of Envelope. Zero attack and
// release are accepted here; the renderer raises them to its own minimum.
Envelope ReadEnvelope(const Reader& layer) {
  Envelope e;
  if (!layer.Has("envelope")) return e;
  const Reader r(layer.At("envelope"), layer.File(), layer.Path("envelope"));
  r.OnlyKeys({"attack", "decay", "sustain", "release"});
  e.attack = r.Number("attack", e.attack, 0, kMaxSeconds);
  e.decay = r.Number("decay", e.decay, 0, kMaxSeconds);
  e.sustain = r.Number("sustain", e.sustain, 0, 1);
  e.release = r.Number("release", e.release, 0, kMaxSeconds);
  return e;
}

// Leaving the filter out means none, but once the object is there its type and cutoff are
// required.
FilterSpec ReadFilter(const Reader& layer) {
  FilterSpec f;
  if (!layer.Has("filter")) return f;
  const Reader r(layer.At("filter"), layer.File(), layer.Path("filter"));
  r.OnlyKeys({"type", "cutoff", "cutoffTo", "time", "resonance"});
  if (!r.Has("type")) r.Fail("a filter needs a \"type\"");
  const std::string type = r.String("type");
  if (type == "lowpass") {
    f.type = FilterType::LowPass;
  } else if (type == "highpass") {
    f.type = FilterType::HighPass;
  } else if (type == "bandpass") {
    f.type = FilterType::BandPass;
  } else {
    r.Fail("type", "unknown filter \"" + type + "\" (lowpass, highpass or bandpass)");
  }
  if (!r.Has("cutoff")) r.Fail("a filter needs a \"cutoff\"");
  f.cutoff = r.Number("cutoff", f.cutoff, 10, kMaxFrequency);
  // A left-out cutoffTo becomes 0, which the renderer takes as no glide. A written one is at least
  // 10, so the ratio cutoffTo / cutoff that the glide raises to a power stays positive.
  f.cutoffTo = r.Number("cutoffTo", 0, 10, kMaxFrequency);
  f.time = r.Number("time", 0, 0, kMaxSeconds);
  // The lower bound keeps this above zero because the filter divides by it.
  f.resonance = r.Number("resonance", f.resonance, 0.1f, 20);
  return f;
}

// One token of a note list: "C5", "C5:0.5", "C4+E4+G4:2", "-:1".
bool ReadNoteToken(std::string_view token, SynthNote& note, double& beats) {
  beats = 1;
  const size_t colon = token.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view count = token.substr(colon + 1);
    auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), beats);
    // The whole text after the colon must be a number, so "0.5x" fails. Writing !(beats > 0) also
    // turns away NaN, which from_chars can parse.
    if (ec != std::errc() || end != count.data() + count.size() || !(beats > 0) || beats > 1000) return false;
    token = token.substr(0, colon);
  }
  // A rest succeeds with no frequencies; ReadNotes recognises it by that and only moves time on.
  if (token == "-") return true;
  while (!token.empty()) {
    const size_t plus = token.find('+');
    // Without a plus, substr gets npos and takes the whole rest of the token. An empty name
    // between two pluses gives 0 and fails the token.
    const float f = NoteFrequency(token.substr(0, plus));
    if (f <= 0) return false;
    note.frequencies.push_back(f);
    if (plus == std::string_view::npos) break;
    token = token.substr(plus + 1);
  }
  return !note.frequencies.empty();
}

// Turns "C5:0.5 E5 | G5:2" into notes at the tempo; returns the beats they take.
double ReadNotes(const Reader& layer, float tempo, float legato, std::vector<SynthNote>& notes) {
  const std::string text = layer.String("notes");
  const double secondsPerBeat = 60.0 / tempo;
  // Counts written beats, not held time, so legato shortens notes without moving the ones after
  // them.
  double beat = 0;
  size_t index = 0;
  for (size_t i = 0; i < text.size();) {
    while (i < text.size() && (std::isspace(static_cast<unsigned char>(text[i])) || text[i] == '|')) ++i;
    if (i >= text.size()) break;
    size_t end = i;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '|') ++end;
    const std::string_view token(text.data() + i, end - i);
    // Rests are counted too, so the number in an error matches the position in the text.
    ++index;
    SynthNote note;
    double beats = 1;
    if (!ReadNoteToken(token, note, beats))
      layer.Fail("notes", "note " + std::to_string(index) + " \"" + std::string(token) +
                              "\" is not a note such as C5, F#4:0.5, C4+E4+G4:2 or -:1");
    // At tempo 120 and legato 0.9, "C5:0.5 E5 | G5:2" gives starts of 0, 0.25 and 0.75 s and
    // lengths of 0.225, 0.45 and 0.9 s; the beats returned are 3.5.
    note.start = beat * secondsPerBeat;
    note.length = beats * secondsPerBeat * legato;
    if (note.frequencies.size() > kMaxChordPitches)
      layer.Fail("notes", "note " + std::to_string(index) + " is a chord of more than " +
                              std::to_string(kMaxChordPitches) + " pitches");
    // Rests are not stored, so they do not count towards the note limit, but their beats are still
    // added below.
    if (!note.frequencies.empty()) notes.push_back(std::move(note));
    if (notes.size() > kMaxNotesPerLayer)
      layer.Fail("notes", "more than " + std::to_string(kMaxNotesPerLayer) + " notes in one layer");
    beat += beats;
    i = end;
  }
  // Reached by text holding nothing but rests, spaces and bars.
  if (notes.empty()) layer.Fail("notes", "no notes to play");
  return beat;
}

// Sets sequenceSeconds to the written time of a note list, or to 0 for a single tone, so that
// tones have no say in the loop length.
SynthLayer ReadLayer(const Reader& r, float tempo, double& sequenceSeconds) {
  r.OnlyKeys({"wave", "pulseWidth", "gain", "start", "frequency", "length", "notes", "legato", "envelope", "slide",
              "slideTime", "vibrato", "filter"});
  SynthLayer layer;
  layer.wave = ReadWave(r);
  layer.pulseWidth = r.Number("pulseWidth", layer.pulseWidth, 0.05f, 0.95f);
  layer.gain = r.Number("gain", layer.gain, 0, 10);
  layer.start = r.Number("start", 0, 0, kMaxSeconds);
  layer.envelope = ReadEnvelope(r);
  layer.slide = r.Number("slide", 0, -48, 48);
  layer.slideTime = r.Number("slideTime", 0, 0, kMaxSeconds);
  layer.filter = ReadFilter(r);
  if (r.Has("vibrato")) {
    const Reader v(r.At("vibrato"), r.File(), r.Path("vibrato"));
    v.OnlyKeys({"rate", "depth"});
    // An empty vibrato object therefore means 5 Hz and 0.2 semitones, while leaving vibrato out
    // keeps the depth at 0 and the pitch steady.
    layer.vibratoRate = v.Number("rate", 5, 0, 100);
    layer.vibratoDepth = v.Number("depth", 0.2f, 0, 12);
  }

  const bool tone = r.Has("frequency") || r.Has("length");
  // The two flags are equal when both forms are present or neither is; both cases are refused.
  if (tone == r.Has("notes")) r.Fail("a layer needs either \"frequency\" and \"length\", or \"notes\"");
  sequenceSeconds = 0;
  if (tone) {
    if (!r.Has("length")) r.Fail("a tone needs a \"length\" in seconds");
    SynthNote note;
    note.length = r.Number("length", 0, 0, kMaxSeconds, /*aboveMin=*/true);
    // Noise has no pitch; its frequency is optional.
    const bool needsPitch = layer.wave != Wave::Noise;
    if (needsPitch && !r.Has("frequency")) r.Fail("a tone needs a \"frequency\" in Hz");
    // Noise without a frequency still gets 440, because the renderer plays one voice per entry and
    // an empty list would be silent.
    note.frequencies.push_back(r.Number("frequency", 440, 0, kMaxFrequency, /*aboveMin=*/true));
    layer.notes.push_back(std::move(note));
    if (r.Has("legato")) r.Fail("legato", "only note lists have a legato");
  } else {
    const float legato = r.Number("legato", 0.9f, 0, 1, /*aboveMin=*/true);
    // Uses the full beats, including a closing rest and the gap legato leaves, so a loop keeps its
    // rhythm when it repeats: 3.5 beats at tempo 120 are 1.75 s.
    sequenceSeconds = ReadNotes(r, tempo, legato, layer.notes) * 60.0 / tempo;
  }
  return layer;
}

}  // namespace

float NoteFrequency(std::string_view name) {
  if (name.size() < 2) return 0;
  // Semitones above C, since octave numbers change at C, though the table is indexed from A.
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return 0;
  int semitone = kSemitones[letter - 'A'];
  size_t i = 1;
  // The first letter may be in either case, but a flat is only a small b, so "bb3" reads as B
  // flat.
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    // May reach -1 for C flat, which the sum below carries into the octave beneath: Cb4 becomes
    // 59, the same as B3.
    --semitone;
    ++i;
  }
  int octave = 0;
  auto [end, ec] = std::from_chars(name.data() + i, name.data() + name.size(), octave);
  // Digits must follow and run to the end of the name, so "C", "C#" and "C4x" all give 0.
  if (ec != std::errc() || end != name.data() + name.size() || octave < 0 || octave > 9) return 0;
  // MIDI numbering, where A4 is 12 * 5 + 9 = 69 and gives exactly 440 Hz; each step of 12 doubles
  // the frequency.
  const int midi = 12 * (octave + 1) + semitone;
  return static_cast<float>(440.0 * std::pow(2.0, (midi - 69) / 12.0));
}

// Checks the sound's own values first, then reads the layers in order, adding up the loop length
// and voice time as it goes. The first problem found ends the reading with an exception.
SoundRecipe ParseSoundRecipe(const nlohmann::json& j, const std::string& file) {
  const Reader r(j, file, "");
  r.OnlyKeys({"level", "pitchVariation", "tempo", "loop", "layers"});
  SoundRecipe recipe;
  recipe.level = r.Number("level", recipe.level, 0, 1, /*aboveMin=*/true);
  recipe.pitchVariation = r.Number("pitchVariation", 0, 0, 12);
  recipe.loop = r.Bool("loop", false);
  const float tempo = r.Number("tempo", 120, 10, 1000);
  if (!r.Has("layers") || !r.At("layers").is_array() || r.At("layers").empty())
    r.Fail("layers", "a sound needs a non-empty list of layers");
  const json& layers = r.At("layers");
  if (layers.size() > kMaxLayers) r.Fail("layers", "more than " + std::to_string(kMaxLayers) + " layers");
  double voiceSeconds = 0;
  for (size_t i = 0; i < layers.size(); ++i) {
    double sequence = 0;
    const Reader layer(layers[i], file, "/layers/" + std::to_string(i));
    // The reference is good only within this pass, as the next emplace_back may move the layers.
    const SynthLayer& read = recipe.layers.emplace_back(ReadLayer(layer, tempo, sequence));
    // The loop lasts until the latest end of a note list: one starting at 1 s and taking 1.75 s
    // makes it at least 2.75 s.
    if (sequence > 0) recipe.loopLength = std::max(recipe.loopLength, read.start + sequence);
    for (const SynthNote& note : read.notes) {
      const double sounding = note.length + read.envelope.release;
      if (read.start + note.start + sounding > kMaxSoundSeconds)
        layer.Fail("the layer sounds past " + std::to_string(static_cast<int>(kMaxSoundSeconds)) +
                   " s from the sound's start");
      // A three-note chord held for 1.8 s with a 0.1 s release adds 5.7 s. The total runs on
      // across layers, so the error names the layer that passed the limit.
      voiceSeconds += sounding * static_cast<double>(note.frequencies.size());
    }
    if (voiceSeconds > kMaxVoiceSeconds)
      layer.Fail("the sound's notes add up to more than " + std::to_string(static_cast<int>(kMaxVoiceSeconds)) +
                 " s of voices (every pitch of every note, held and released)");
  }
  // RenderSound wraps sample positions modulo the loop length, so a loop of zero length would
  // divide by zero.
  if (recipe.loop && recipe.loopLength <= 0) r.Fail("loop", "a looping sound needs at least one note list");
  return recipe;
}

}  // namespace Platform
