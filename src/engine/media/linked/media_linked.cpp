// The media backends linked into the executable (a browser page loads no libraries): the engine's calls go
// straight to them.
#include "engine/audio/audio_device.h"
#include "engine/media/media_entries.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace Platform {

std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
  return EightSlicesMediaEntries()->openWindow(settings, error);
}

std::unique_ptr<Renderer> Renderer::Create(Engine& engine, std::string* error) {
  return EightSlicesMediaEntries()->createRenderer(engine, error);
}

std::unique_ptr<AudioSink> OpenAudioDevice(int sampleRate, std::string& why) {
  return EightSlicesMediaEntries()->openAudioDevice(sampleRate, why);
}

bool WritePng(const Image& image, const std::string& path, std::string* error) {
  return EightSlicesMediaEntries()->writePng(image, path, error);
}

}  // namespace Platform
