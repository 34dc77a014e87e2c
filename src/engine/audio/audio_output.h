#pragma once
// Where sound goes: the session that plays it, and the master switches every session follows.
namespace Platform {

class AudioSession;

namespace Audio {
// Whether the tune plays (it fades in and out); on unless switched off.
void SetMusicOn(bool on);
bool MusicOn();
// Silences everything (and brings it back) without stopping anything.
void SetMuted(bool muted);
bool Muted();

// The output that calls go to; nullptr (the default) makes every call silent. The caller keeps it alive.
void Use(AudioSession* session);
AudioSession* Current();
}  // namespace Audio

}  // namespace Platform
