// The media library's entry point.
#include "engine/media/media_entries.h"

extern "C" __attribute__((visibility("default"))) const Platform::MediaEntries* EightSlicesMediaEntries() {
  // The initialisers follow the field order of MediaEntries; being static, the table outlives the
  // call that returns its address.
  static constexpr Platform::MediaEntries entries{&Platform::OpenSdlWindow, &Platform::CreateGlRenderer,
                                                  &Platform::OpenSdlAudioDevice, &Platform::WritePngFile};
  return &entries;
}
