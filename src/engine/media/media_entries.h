#pragma once
// What the media library (the window, the OpenGL renderer, the sound device and the PNG writer, with SDL, OpenGL
// and the font and image libraries behind them) offers the engine. The library is loaded the first time one of
// these is asked for (media_library.cpp), so a run that asks for none never loads any of it.
#include <memory>
#include <string>

#include "engine/audio/audio_session.h"
#include "engine/render/renderer.h"
#include "engine/window/window.h"

namespace Platform {

// The library's implementations of Window::Open, Renderer::Create, OpenAudioDevice and WritePng.
std::unique_ptr<Window> OpenSdlWindow(const WindowSettings& settings, std::string* error);
std::unique_ptr<Renderer> CreateGlRenderer(Engine& engine, std::string* error);
std::unique_ptr<AudioSink> OpenSdlAudioDevice(int sampleRate, std::string& why);
bool WritePngFile(const Image& image, const std::string& path, std::string* error);

struct MediaEntries {
  decltype(&OpenSdlWindow) openWindow;
  decltype(&CreateGlRenderer) createRenderer;
  decltype(&OpenSdlAudioDevice) openAudioDevice;
  decltype(&WritePngFile) writePng;
};

}  // namespace Platform

// The one symbol the engine looks up in the library.
#define EIGHTSLICES_MEDIA_ENTRIES "EightSlicesMediaEntries"
extern "C" const Platform::MediaEntries* EightSlicesMediaEntries();
