// Recording a session and playing it again: the same log and end state, whatever the frames held, and a
// clear refusal of any file that cannot be played whole.
#include "app/replay.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/failure_report.h"
#include "app/options.h"
#include "app/record_input.h"
#include "app/recording.h"
#include "app/registration.h"
#include "app/session.h"
#include "app/state_hash.h"
#include "autoplay/autoplayer.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"

namespace {

namespace fs = std::filesystem;

class ReplayTest : public ::testing::Test {
 protected:
  ReplayTest() {
    fs::remove_all(dir);
    fs::create_directories(dir);
    MobileInput::ResetState();
  }
  ~ReplayTest() override { fs::remove_all(dir); }

  struct Outcome {
    int status;
    std::vector<std::string> log;       // the game's log
    std::vector<std::string> failures;  // what the program said on stderr
  };
  // Runs a session.
  static Outcome Run(const std::vector<std::string>& args) {
    Platform::ScopedLogCapture log;
    FailureCapture failures;
    MobileInput::ResetState();
    const int status = RunSession(ParseOptions(args));
    return {status, log.sink().Messages(), failures.Lines()};
  }

  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  // The bot plays a recorded session from `level` with `seed`, frame by frame: step(frame, input, bot) does the
  // frame and says whether it ran (a paused frame does not). With close, the recording is ended as a session
  // ends; without, it is left as a killed session leaves it. Returns the session's last log line.
  template <class Step>
  std::string RecordBot(unsigned seed, int level, int frames, bool close, Step step) {
    RegisterGame();
    const Options options = ParseOptions({"--record", recording, "--seed", std::to_string(seed)});
    Platform::ScopedLogCapture log;
    auto store = Platform::Store::OpenInMemory();
    Platform::UseStore(store.get());
    store->SetInt("Level.027!4#", level);
    {
      auto writer = StartRecording(options);
      Platform::Engine engine;
      Platform::ScriptedInput input;
      RecordingInput recorder(input, *writer);
      engine.SetInputBackend(&recorder);
      engine.SetContent(Platform::Content::LoadFolder(ContentFolder(options)));
      engine.Start();
      Autoplayer bot(input);
      for (int frame = 0; frame < frames; ++frame) step(frame, engine, input, bot);
      if (close) EndRecording(recorder, *writer, engine);
    }
    Platform::UseStore(nullptr);
    return log.sink().Messages().back();
  }

  // One folder per test and process: ctest runs tests side by side, and other builds' tests may run beside them.
  const fs::path dir = fs::temp_directory_path() /
                       (std::string("eightslices-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                        "-" + std::to_string(getpid()));
  const std::string recording = (dir / "session.rec").string();
};

TEST_F(ReplayTest, ABotLevelReplaysToTheSameLogAndStateHash) {
  const auto [recorded, recordLog, recordFailures] =
      Run({"--headless", "--autoplay", "--levels", "1", "--level", "2", "--seed", "7", "--store",
           (dir / "progress.db").string(), "--record", recording});
  ASSERT_EQ(recorded, 0);
  const auto [replayed, replayLog, replayFailures] = Run({"--replay", recording, "--headless"});
  EXPECT_TRUE(replayFailures.empty());
  EXPECT_EQ(replayed, 0);
  EXPECT_EQ(replayLog, recordLog);
  EXPECT_NE(std::find(recordLog.begin(), recordLog.end(), "FINISHED"), recordLog.end());
  EXPECT_NE(std::find(recordLog.begin(), recordLog.end(), "Setting difficulty for: 2"), recordLog.end());
  ASSERT_FALSE(recordLog.empty());
  EXPECT_EQ(recordLog.back().rfind("state hash: ", 0), 0u);
  // The replay played from its own store: the progress file still says what the recorded session left.
  EXPECT_EQ(Platform::Store::Open(dir / "progress.db")->GetInt("Level.027!4#"), 3);
}

// A recording whose input no longer leads where its session went (here the finger is lifted for good after two
// seconds): the replay plays it to the end and says that it ended elsewhere, with both states' hashes.
TEST_F(ReplayTest, AReplayThatEndsInAnotherStateExitsWithFourAndSaysWhatDiffers) {
  ASSERT_EQ(Run({"--headless", "--autoplay", "--levels", "1", "--level", "2", "--seed", "7", "--store",
                 (dir / "progress.db").string(), "--record", recording})
                .status,
            0);
  const Recording::Contents recorded = Recording::Read(recording);
  const std::string altered = (dir / "altered.rec").string();
  {
    Recording::Writer writer(altered, recorded.header);
    size_t i = 0;
    for (Recording::Frame frame : recorded.frames) {
      if (i++ >= 120) frame.input.touches.clear();
      writer.Add(frame);
    }
    writer.Finish(recorded.stateHash);
  }
  const auto [status, log, failures] = Run({"--replay", altered, "--headless"});
  EXPECT_EQ(status, 4);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(std::find(log.begin(), log.end(), "FINISHED"), log.end()) << "the cook stood still from then on";
  const std::string replayedHash = log.back().substr(std::string("state hash: ").size());
  ASSERT_EQ(failures.size(), 1u);
  const std::string& why = failures.front();
  EXPECT_NE(why.find("ended in another state"), std::string::npos) << why;
  EXPECT_NE(why.find(altered), std::string::npos) << "names the file: " << why;
  EXPECT_NE(why.find(FormatStateHash(recorded.stateHash)), std::string::npos) << "the recorded state: " << why;
  EXPECT_NE(why.find(replayedHash), std::string::npos) << "the replayed state: " << why;
  EXPECT_NE(replayedHash, FormatStateHash(recorded.stateHash));
}

// A player's session: frame times that vary, the window losing focus (the game pauses until a tap), the
// window minimised and restored, and the screen turning round, all of which the bot's drags and the touch
// tracker see.
TEST_F(ReplayTest, PausesResizesAndUnevenFramesReplayToTheSameState) {
  int pausedFrames = 0;
  const std::string recordedHash = RecordBot(
      11, 3, 2400, true, [&](int frame, Platform::Engine& engine, Platform::ScriptedInput& input, Autoplayer& bot) {
        auto away = [&](Platform::InputFrame event, int frames) {
          input.Push(std::move(event));
          input.Idle(frames);
          input.Tap({540, 960});  // back: a tap resumes
        };
        Platform::InputFrame event;
        if (frame == 700) {
          event.focusLost = true;
          away(event, 60);
        } else if (frame == 1500) {
          event.minimised = true;
          away(event, 30);
        }
        if (frame == 1200) input.SetScreenSize({1920, 1080});
        if (input.Pending() == 0) bot.Think();
        if (!engine.StepFrame(frame % 3 == 0 ? 1.0f / 30 : 1.0f / 75)) ++pausedFrames;
      });
  EXPECT_GE(pausedFrames, 90) << "the game stood still while the player was away";
  const auto [replayed, replayLog, failures] = Run({"--replay", recording, "--headless"});
  EXPECT_EQ(replayed, 0);
  EXPECT_TRUE(failures.empty()) << failures.front();
  ASSERT_FALSE(replayLog.empty());
  EXPECT_EQ(replayLog.back(), recordedHash);
}

TEST_F(ReplayTest, AFileThatCannotBePlayedWholeIsRefusedWithItsReason) {
  ASSERT_EQ(
      Run({"--headless", "--frames", "300", "--seed", "3", "--store", (dir / "p.db").string(), "--record", recording})
          .status,
      0);
  const std::string whole = Bytes(recording);
  // The end block: tag, length, its checksum, frame count, hash, checksum.
  constexpr size_t kEnd = 1 + 4 + 4 + 8 + 8 + 4;
  std::string otherVersion = whole;
  otherVersion[8] = 2;
  // Damage anywhere is caught, also in a block's length.
  std::vector<std::string> edited;
  for (size_t at : {size_t{14}, size_t{40}, whole.size() / 2, whole.size() - 30, whole.size() - 2}) {
    edited.push_back(whole);
    edited.back()[at] ^= 0x20;
  }

  // The same session as the web build would have written it.
  const fs::path fromTheWeb = dir / "web.rec";
  {
    Recording::Contents contents = Recording::Read(recording);
    contents.header.family = Platform::BuildFamily::Web;
    Recording::Writer writer(fromTheWeb, contents.header);
    for (const Recording::Frame& frame : contents.frames) writer.Add(frame);
    writer.Finish(contents.stateHash);
    EXPECT_EQ(Recording::Read(fromTheWeb).header.family, Platform::BuildFamily::Web);
  }

  const fs::path otherContent = dir / "content";
  fs::copy(ContentFolder(Options{}), otherContent, fs::copy_options::recursive);
  std::ofstream(otherContent / "build.json", std::ios::app) << "\n";

  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
    std::vector<std::string> extra = {};
  };
  const Case cases[] = {
      {"empty", "", "is not a recording of this game"},
      {"foreign", "PK\x03\x04 a zip file", "is not a recording of this game"},
      {"another version", otherVersion, "is a recording of format version 2; this build plays version 1"},
      {"cut in a block", whole.substr(0, whole.size() / 2), "is cut short after"},
      {"cut before its end", whole.substr(0, whole.size() - kEnd), "is cut short after 300 frames"},
      {"edited header", edited[0], "fails its checksum"},
      {"edited header too", edited[1], "fails its checksum"},
      {"edited frames", edited[2], "fails its checksum"},
      {"edited last frames", edited[3], "fails its checksum"},
      {"edited end", edited[4], "fails its checksum"},
      {"other content", whole, "was recorded with other content", {"--content", otherContent.string()}},
      {"from the web build", Bytes(fromTheWeb),
       "was made by the web build, whose maths rounds differently from this native build's: it replays the same "
       "only on a web build"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "damaged.rec";
    Write(file, c.bytes);
    std::vector<std::string> args = {"--replay", file.string(), "--headless"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const auto [status, log, failures] = Run(args);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(log.empty()) << "a refused file is not played at all: " << log.front();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures.front().find(c.reason), std::string::npos) << failures.front();
    EXPECT_NE(failures.front().find(file.string()), std::string::npos) << "the reason names the file";
  }
}

// A file that claims more than any session holds, with every checksum right, is refused on its claim before it
// takes the memory it asks for; so are a folder, a device and screen sizes no screen has.
TEST_F(ReplayTest, AFileBeyondTheLimitsOfAnySessionIsRefused) {
  const std::uint64_t contentHash = Recording::HashContentFolder(ContentFolder(Options{}));
  // A well-formed recording of these frames; the writer puts down whatever it is given.
  auto recorded = [&](const std::vector<Recording::Frame>& frames) {
    const fs::path file = dir / "made.rec";
    Recording::Header header;
    header.contentHash = contentHash;
    Recording::Writer writer(file, header);
    for (const auto& frame : frames) writer.Add(frame);
    writer.Finish(0);
    return Bytes(file);
  };
  auto withInput = [&](auto change) {
    Recording::Frame frame{1.0f / 60, {}};
    frame.input.screenSize = {540, 960};
    change(frame.input);
    return recorded({frame});
  };
  auto withScreen = [&](float width) { return withInput([=](Platform::InputFrame& in) { in.screenSize.x = width; }); };
  // A frames block that claims count frames of one byte each: nothing changes from frame to frame.
  auto claiming = [&](std::uint32_t count) {
    std::string header = recorded({}), raw(count, '\0');
    header.resize(header.size() - (1 + 4 + 4 + 8 + 8 + 4));  // without its end block
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
             static_cast<uLong>(raw.size()));
    packed.resize(packedSize);
    std::string payload(8, '\0');
    for (int i = 0; i < 4; ++i) payload[i] = payload[4 + i] = static_cast<char>(count >> (8 * i));
    return header + Recording::EncodeBlock('F', payload + packed);
  };

  const fs::path folder = dir / "a folder.rec";
  fs::create_directories(folder);
  const fs::path huge = dir / "huge.rec";
  Write(huge, Recording::FileStart());
  fs::resize_file(huge, Recording::kMostFileBytes + 1);
  const fs::path hugeOther = dir / "huge.bin";
  Write(hugeOther, "not a recording");
  fs::resize_file(hugeOther, std::uint64_t{2} << 30);

  struct Case {
    const char* name;
    fs::path file;
    std::string bytes;  // written to the file unless empty
    std::string reason;
  };
  const std::string key(65, 'k');
  const Case cases[] = {
      {"millions of frames", dir / "a.rec", claiming(3000000), "claims 3000000 frames (a block holds 1 to 120)"},
      {"a frame too many in a block", dir / "a.rec", claiming(121), "claims 121 frames"},
      {"a long key name", dir / "a.rec",
       withInput([&](Platform::InputFrame& in) { in.keysHeld.insert(key); }), "a text of 65 bytes is beyond"},
      {"many keys", dir / "a.rec",
       withInput([](Platform::InputFrame& in) {
         for (int i = 0; i < 33; ++i) in.keysPressed.insert("F" + std::to_string(i));
       }),
       "a count of 33 is beyond anything recorded"},
      {"many touches", dir / "a.rec",
       withInput([](Platform::InputFrame& in) { in.touches.resize(21); }), "a count of 21 is beyond"},
      {"a NaN screen", dir / "a.rec", withScreen(std::nanf("")), "a screen size is out of range"},
      {"an endless screen", dir / "a.rec", withScreen(INFINITY), "a screen size is out of range"},
      {"a huge screen", dir / "a.rec", withScreen(1e30f), "a screen size is out of range"},
      {"a negative screen", dir / "a.rec", withScreen(-540), "a screen size is out of range"},
      {"a NaN axis", dir / "a.rec", withInput([](Platform::InputFrame& in) { in.horizontal = std::nanf(""); }),
       "an axis is not a finite number"},
      {"a folder", folder, "", "it is a folder"},
      {"a device", "/dev/zero", "", "it is not a regular file"},
      {"a file larger than any recording", huge, "", "is larger than any recording (at most 64 MB)"},
      {"2 GB of something else", hugeOther, "", "is not a recording of this game"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) Write(c.file, c.bytes);
    const auto [status, log, failures] = Run({"--replay", c.file.string(), "--headless"});
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(log.empty()) << "a refused file is not played at all: " << log.front();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures.front().find(c.reason), std::string::npos) << failures.front();
    EXPECT_NE(failures.front().find(c.file.string()), std::string::npos) << "the reason names the file";
  }
  // The same frames within the limits play (to another end state than the made-up one the file holds).
  Write(dir / "a.rec", withInput([](Platform::InputFrame& in) { in.keysHeld.insert("Left"); }));
  EXPECT_EQ(Run({"--replay", (dir / "a.rec").string(), "--headless"}).status, 4);
}

TEST_F(ReplayTest, ARecordingCutShortByACrashStillPlaysUpToWhereItEnds) {
  // The session dies after 500 frames: the writer never closes the file, as after a kill.
  RecordBot(5, 1, 500, false, [](int, Platform::Engine& engine, Platform::ScriptedInput&, Autoplayer& bot) {
    bot.Think();
    engine.StepFrame(1.0f / 60);
  });
  const std::string bytes = Bytes(recording);
  // Blocks of two seconds: four were written whole (the last 20 frames were still pending), and the last write
  // was only half done.
  Write(recording, bytes.substr(0, bytes.size() - 3));
  const Outcome refused = Run({"--replay", recording, "--headless"});
  EXPECT_EQ(refused.status, 1);
  ASSERT_EQ(refused.failures.size(), 1u);
  EXPECT_NE(refused.failures.front().find("--replay-cut-short plays the frames it holds"), std::string::npos);
  const Outcome played = Run({"--replay-cut-short", recording, "--headless"});
  EXPECT_EQ(played.status, 0);
  EXPECT_NE(std::find(played.log.begin(), played.log.end(), "Loading"), played.log.end());
  EXPECT_NE(played.log.back().find("is cut short: 360 frames played"), std::string::npos) << played.log.back();
}

}  // namespace
