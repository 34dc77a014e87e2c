// The recording format keeps every field of every frame exactly.
#include "app/recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Uses plain == without a tolerance, because a replay needs the very same numbers. A NaN would
// never equal itself, so the frames built below hold finite values only.
bool SameFrame(const Recording::Frame& a, const Recording::Frame& b) {
  const Platform::InputFrame& x = a.input;
  const Platform::InputFrame& y = b.input;
  // The sizes are compared first, so that the index stays inside both lists.
  auto sameTouches = [&] {
    if (x.touches.size() != y.touches.size()) return false;
    for (size_t i = 0; i < x.touches.size(); ++i)
      if (x.touches[i].id != y.touches[i].id || x.touches[i].phase != y.touches[i].phase ||
          x.touches[i].position != y.touches[i].position)
        return false;
    return true;
  };
  return a.duration == b.duration && sameTouches() && x.pointerHeld == y.pointerHeld &&
         x.pointerPressed == y.pointerPressed && x.pointerReleased == y.pointerReleased &&
         x.pointerPosition == y.pointerPosition && x.keysHeld == y.keysHeld && x.keysPressed == y.keysPressed &&
         x.keysReleased == y.keysReleased && x.horizontal == y.horizontal && x.vertical == y.vertical &&
         x.screenSize == y.screenSize;
}

TEST(RecordingTest, EveryFieldOfEveryFrameReadsBackExactly) {
  using Platform::TouchPhase;
  // One frame f is changed step by step and copied into the list, so whatever a step does not
  // touch carries over from the frame before.
  std::vector<Recording::Frame> frames;
  Recording::Frame f;
  f.duration = 1.0f / 60;
  frames.push_back(f);  // nothing at all
  f.input.touches = {{0, TouchPhase::Began, {540, 960}}};
  f.input.pointerPosition = {540, 960};
  frames.push_back(f);
  f.input.touches = {{0, TouchPhase::Moved, {539, 1203}}, {7, TouchPhase::Began, {10.25f, -3.5f}}};
  f.input.pointerPosition = {-20000000.0f, 0.1f};  // not where the finger is, and beyond whole steps
  f.input.pointerHeld = {true, false, true};
  f.input.pointerPressed = {false, false, true};
  f.duration = 0.0371f;
  frames.push_back(f);
  // A negative id and a coordinate far beyond any integer type.
  f.input.touches = {{-2, TouchPhase::Cancelled, {1e30f, 5}}};
  f.input.pointerHeld = {};
  f.input.pointerReleased = {true, true, true};
  f.input.keysHeld = {"space", "left"};
  f.input.keysPressed = {"space"};
  f.input.horizontal = -1;
  f.input.vertical = 0.25f;
  f.input.screenSize = {1920, 1080};
  f.duration = 0;
  frames.push_back(f);
  // The finger and the held keys disappear while the axes and the screen size stay as they were.
  f.input.touches.clear();
  f.input.keysHeld.clear();
  f.input.keysPressed.clear();
  f.input.keysReleased = {"left", "space"};
  frames.push_back(f);
  // With the five frames above this makes 305, and the finger ends at (399, 302).
  for (int i = 0; i < 300; ++i) {  // several blocks of a finger dragging in whole pixels
    f.input.touches = {{0, i == 0 ? TouchPhase::Began : TouchPhase::Moved, {100.0f + i, 900.0f - 2 * i}}};
    f.input.pointerPosition = f.input.touches.front().position;
    f.input.keysReleased.clear();
    frames.push_back(f);
  }

  const fs::path file = fs::temp_directory_path() / ("eightslices-recording-test-" + std::to_string(getpid()) + ".rec");
  Recording::Header header;
  // All bytes of the hash differ and the seed is above the largest signed 32-bit number, so a
  // swapped, cut or sign-changed value would show.
  header.contentHash = 0x0123456789abcdefULL;
  header.seed = 4000000000u;
  header.autoplay = true;
  header.scene = "Demo";
  // One value of each kind: a whole number, a float and a text.
  header.store = {{"Level.027!4#", 12}, {"Money", 3.5f}, {"name", std::string("cook")}};
  {
    // The scope ends the writer before the file is read. Finish stores the state hash and is what
    // lets the recording read back as complete.
    Recording::Writer writer(file, header);
    for (const auto& frame : frames) writer.Add(frame);
    writer.Finish(0xfeedULL);
  }
  const Recording::Contents read = Recording::Read(file);
  // Removed before the checks, so a failing ASSERT leaves no file behind; the frames are still
  // walked after this.
  fs::remove(file);
  EXPECT_TRUE(read.complete);
  EXPECT_EQ(read.stateHash, 0xfeedULL);
  EXPECT_EQ(read.header.contentHash, header.contentHash);
  EXPECT_EQ(read.header.seed, header.seed);
  EXPECT_TRUE(read.header.autoplay);
  EXPECT_EQ(read.header.scene, "Demo");
  ASSERT_EQ(read.header.store.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.header.store[i].key, header.store[i].key);
    EXPECT_EQ(read.header.store[i].value, header.store[i].value);
  }
  // Equal sizes keep frames[i] in range in the loop below.
  ASSERT_EQ(read.frames.size(), frames.size());
  size_t i = 0;
  for (const Recording::Frame& frame : read.frames) {
    EXPECT_TRUE(SameFrame(frame, frames[i])) << "frame " << i;
    ++i;
  }
  // Walking the frames must yield as many as size() promised.
  EXPECT_EQ(i, frames.size());
}

}  // namespace
