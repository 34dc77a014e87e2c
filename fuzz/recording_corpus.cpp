// Writes the recording fuzzer's seeds into a corpus folder: recordings as the game writes them, of a session
// without input, of a finger dragging, keys, resizes and pauses over a few blocks, and one cut short by a crash.
//
//   recording_corpus CORPUS_DIR
#include <filesystem>
#include <iostream>

#include "app/recording.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: recording_corpus CORPUS_DIR\n";
    return 2;
  }
  const fs::path corpus = argv[1];
  fs::create_directories(corpus);
  Recording::Header header;
  header.seed = 21;
  header.store = {{"Level.027!4#", 3}, {"Money.9.5.1", 12.5f}, {"name", std::string("cook")}};
  auto write = [&](const char* name, int frames, bool finish) {
    Recording::Writer writer(corpus / name, header);
    Recording::Frame frame;
    frame.duration = 1.0f / 60;
    frame.input.screenSize = {540, 960};
    for (int i = 0; i < frames; ++i) {
      Platform::CarryOver(frame.input);
      if (i % 50 == 10) frame.input.touches = {{0, Platform::TouchPhase::Began, {270, 480}}};
      if (!frame.input.touches.empty() && i % 50 > 10) {
        frame.input.touches.front().phase = i % 50 == 40 ? Platform::TouchPhase::Ended : Platform::TouchPhase::Moved;
        frame.input.touches.front().position += Platform::Vector2(2.5f, -1);
      }
      if (!frame.input.touches.empty()) frame.input.pointerPosition = frame.input.touches.front().position;
      if (i % 70 == 5) frame.input.keysPressed.insert("Left"), frame.input.keysHeld.insert("Left");
      if (i % 70 == 30) frame.input.keysHeld.erase("Left"), frame.input.keysReleased.insert("Left");
      frame.input.horizontal = frame.input.keysHeld.empty() ? 0 : -1;
      if (i == 150) frame.input.screenSize = {1080, 1920};
      if (i == 200) frame.input.focusLost = true;
      if (i == 230) frame.input.focusGained = true;
      frame.duration = i % 13 == 0 ? 1.0f / 30 : 1.0f / 60;
      writer.Add(frame);
    }
    if (finish) writer.Finish(0x2121);
  };
  write("still.rec", 30, true);
  write("played.rec", 300, true);
  write("cut-short.rec", 250, false);
  return 0;
}
