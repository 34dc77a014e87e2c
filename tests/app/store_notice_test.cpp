// The line about saving: on stderr once each time the store's notice changes, on screen while it holds (above
// whatever a scene load brings), and "saved again" gone after a few seconds.
#include "app/store_notice.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/failure_report.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"

namespace {

namespace fs = std::filesystem;

TEST(StoreNoticeTest, FollowsTheStoresNoticeOnStderrAndOnScreen) {
  Platform::ScopedLogCapture log;
  FailureCapture failures;
  // The process id in the name keeps test runs side by side from sharing a path, and the test
  // never creates the folder.
  const fs::path missing = fs::temp_directory_path() / ("store_notice_test-" + std::to_string(getpid())) / "p.db";
  auto store = Platform::Store::Open(missing);  // its folder is missing: progress in memory, with a notice
  Platform::Engine engine;
  // Null in place of an engine leaves a follower that reports on stderr but has nowhere to draw.
  StoreNotice onScreen(&engine), headless(nullptr);
  for (int frame = 0; frame < 3; ++frame) {
    onScreen.Follow(*store);
    headless.Follow(*store);
  }
  // Six Follow calls saw one unchanged notice, so each of the two followers reported it on its
  // first call and stayed quiet on the next two.
  ASSERT_EQ(failures.Lines().size(), 2u) << "once for each follower, not once a frame";
  EXPECT_EQ(failures.Lines().front(), "eightslices: " + store->Notice());
  EXPECT_EQ(onScreen.Shown(), store->Notice());
  EXPECT_NE(engine.Find("Store Notice"), nullptr);
  EXPECT_EQ(headless.Shown(), "") << "nothing is drawn without a window";
}

TEST(StoreNoticeTest, SavedAgainGoesAfterAFewSeconds) {
  const fs::path dir = fs::temp_directory_path() / ("store_notice_disk-" + std::to_string(getpid()));
  fs::create_directories(dir);
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") != 0) {
    fs::remove(dir);
    GTEST_SKIP() << "mounting a small tmpfs to fill needs root";
  }
  {
    // This inner scope closes the store and ends its followers before the file system under them
    // is unmounted.
    Platform::ScopedLogCapture log;
    FailureCapture failures;
    auto store = Platform::Store::Open(dir / "p.db");
    Platform::Engine engine;
    StoreNotice notice(&engine);
    {
      std::ofstream filler(dir / "filler", std::ios::binary);
      const std::string block(4096, 'x');
      // Flushing each block makes a full disk show up here and end the loop, instead of leaving
      // the bytes in the stream's buffer; at most 64 blocks of 4096 bytes fit in 256k.
      while (filler.write(block.data(), block.size()) && filler.flush()) {
      }
    }
    store->SetInt("Level.027!4#", 4);
    notice.Follow(*store);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // prefix and leaves the reason after it open.
    EXPECT_EQ(notice.Shown().rfind("Not saving progress: ", 0), 0u) << notice.Shown();
    fs::remove(dir / "filler");
    ASSERT_TRUE(store->MakeDurable());
    notice.Follow(*store);
    EXPECT_EQ(notice.Shown(), "Progress is saved again.");
    // The Follow above was the first frame of the good news, so this loop starts at 1: if the
    // constant were 3, calls 1 to 3 would show the line and call 4 would clear it.
    for (int frame = 1; frame < StoreNotice::kGoodNewsFrames; ++frame) notice.Follow(*store);
    EXPECT_EQ(notice.Shown(), "Progress is saved again.");
    notice.Follow(*store);
    EXPECT_EQ(notice.Shown(), "");
    // One line for the failure and one for the recovery; taking the message off the screen adds
    // none.
    EXPECT_EQ(failures.Lines().size(), 2u);
  }
  // A lazy unmount detaches the folder even if something still holds it busy, so the removal below
  // works on the plain directory.
  umount2(dir.c_str(), MNT_DETACH);
  fs::remove_all(dir);
}

}  // namespace
