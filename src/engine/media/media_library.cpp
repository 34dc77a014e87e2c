// The window, the renderer, the sound device and the PNG writer live in a library of their own beside the
// executable, loaded the first time one of them is asked for: a headless run never loads SDL, OpenGL, the
// sound system or the font and image libraries, and starts that much sooner and smaller.
#include "engine/media/media_library.h"

#include <dlfcn.h>
#include <fmt/format.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/media/media_entries.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

// The library as the build makes it; a copy beside the executable is taken first.
#ifndef EIGHTSLICES_MEDIA_LIBRARY
#define EIGHTSLICES_MEDIA_LIBRARY "eightslices-media.so"
#endif

namespace Platform {

std::vector<std::filesystem::path> MediaLibrary::Candidates() {
  const std::filesystem::path built = EIGHTSLICES_MEDIA_LIBRARY;
  std::vector<std::filesystem::path> candidates;
  std::error_code failed;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", failed);
  if (!failed) candidates.push_back(executable.parent_path() / built.filename());
  if (candidates.empty() || candidates.front() != built) candidates.push_back(built);
  return candidates;
}

const MediaEntries* MediaLibrary::LoadFrom(const std::vector<std::filesystem::path>& candidates, std::string* error) {
  const auto fail = [error](std::string why) -> const MediaEntries* {
    if (error) *error = std::move(why);
    return nullptr;
  };
  for (const std::filesystem::path& path : candidates) {
    std::error_code failed;
    if (!std::filesystem::exists(path, failed)) continue;
    // Every symbol bound now: a library that does not fit this executable fails here, not halfway through a frame.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return fail(fmt::format("the media library cannot be loaded ({})", dlerror()));
    const auto entries =
        reinterpret_cast<decltype(&EightSlicesMediaEntries)>(dlsym(library, EIGHTSLICES_MEDIA_ENTRIES));
    if (!entries) {
      dlclose(library);
      return fail(fmt::format("{} is not the game's media library", path.string()));
    }
    return entries();
  }
  if (candidates.empty()) return fail("no media library to look for");
  return fail(fmt::format("{} is missing (the window, drawing and sound library)", candidates.front().string()));
}

namespace {

// The library's entries, or nullptr with the reason in *error. Loaded once, and kept to the end of the program.
const MediaEntries* Entries(std::string* error) {
  static std::string failure;
  static const MediaEntries* const entries = MediaLibrary::LoadFrom(MediaLibrary::Candidates(), &failure);
  if (!entries && error) *error = failure;
  return entries;
}

}  // namespace
std::unique_ptr<Window> Window::Open(const WindowSettings& settings, std::string* error) {
  const MediaEntries* media = Entries(error);
  return media ? media->openWindow(settings, error) : nullptr;
}

std::unique_ptr<Renderer> Renderer::Create(Engine& engine, std::string* error) {
  const MediaEntries* media = Entries(error);
  return media ? media->createRenderer(engine, error) : nullptr;
}

std::unique_ptr<AudioSink> OpenAudioDevice(int sampleRate, std::string& why) {
  const MediaEntries* media = Entries(&why);
  return media ? media->openAudioDevice(sampleRate, why) : nullptr;
}

bool WritePng(const Image& image, const std::string& path, std::string* error) {
  const MediaEntries* media = Entries(error);
  return media && media->writePng(image, path, error);
}

}  // namespace Platform
