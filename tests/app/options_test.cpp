/*
 * Turns command lines into Options and compares the fields, or the text of the exception for a
 * line that is refused. The default progress path is checked by changing the environment of the
 * test process itself and putting it back afterwards. The last two tests go one step further and
 * hand Options to RunSession, judging it by its exit status, the captured failure lines and the
 * captured log. They write to temporary paths that carry the process id, so test processes running
 * side by side do not share files.
 */
#include "app/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/failure_report.h"
#include "app/session.h"
#include "engine/core/log.h"

namespace {

// Options that refuse each other's company, such as --frames with --seconds, are spread over
// separate parses.
TEST(OptionsTest, ParsesEveryOption) {
  const Options o = ParseOptions({"--headless", "--frames", "5", "--seed", "42", "--store", "/tmp/s.db", "--level",
                                  "100", "--content", "c", "--scene", "Demo"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 5);
  EXPECT_EQ(o.seed, 42u);
  EXPECT_EQ(o.store, "/tmp/s.db");
  EXPECT_EQ(o.level, 100);
  EXPECT_EQ(o.content, "c");
  EXPECT_EQ(o.scene, "Demo");
  EXPECT_FLOAT_EQ(*ParseOptions({"--seconds", "2.5"}).seconds, 2.5f);
  // The level list is expanded in the order given and keeps repeats: "1-3,100,2" becomes 1, 2, 3,
  // 100, 2, with level 2 in it twice.
  const Options table = ParseOptions({"--difficulty", "1-3,100,2", "--format", "csv", "--autoplay-stats", "4"});
  EXPECT_EQ(table.difficulty, (std::vector<int>{1, 2, 3, 100, 2}));
  EXPECT_TRUE(table.csv);
  EXPECT_EQ(table.autoplayStats, 4);
  // A plain count N stands for the seeds 1..N, so 4 gives 1 to 4.
  EXPECT_EQ(AutoplaySeeds(table), (SeedRange{1, 4}));
  // Both ends of a seed range belong to it, so 0-4294967295 holds 4294967296 seeds. That is one
  // more than 32 bits can hold, which is why Count() has to answer in a wider type.
  const Options shard = ParseOptions({"--difficulty", "2511885", "--seeds", "0-4294967295", "--format", "shard"});
  EXPECT_TRUE(shard.shard);
  EXPECT_EQ(AutoplaySeeds(shard), (SeedRange{0, 4294967295u}));
  EXPECT_EQ(shard.seeds->Count(), 4294967296u);
  EXPECT_EQ(ParseOptions({"--watch", "--headless"}).watch, true);
  EXPECT_EQ(ParseOptions({"--no-watch"}).watch, false);
  EXPECT_FALSE(ParseOptions({}).watch) << "the default depends on the window and the content folder";
  // The file list of --merge ends at the next option, so --format and its value are not taken for
  // shard files.
  EXPECT_EQ(ParseOptions({"--merge", "a.csv", "b.csv", "--format", "csv"}).merge,
            (std::vector<std::string>{"a.csv", "b.csv"}));
  // The ends of every range are accepted.
  const Options ends = ParseOptions({"--frames", "2147483647", "--seed", "4294967295", "--level", "2511885"});
  EXPECT_EQ(ends.frames, 2147483647);
  EXPECT_EQ(ends.seed, 4294967295u);
  EXPECT_EQ(ends.level, 2511885);
  // Floats of this size lie 4 apart, so the literal itself rounds to 35791392. The check is that
  // the upper limit is accepted, not that its last digit survives.
  EXPECT_FLOAT_EQ(*ParseOptions({"--seconds", "35791394"}).seconds, 35791394.0f);
  EXPECT_TRUE(ParseOptions({"-h"}).help);
  const Options sound = ParseOptions({"--audio-out", "run.wav", "--show-touches", "--guides"});
  EXPECT_EQ(sound.audioOut, "run.wav");
  EXPECT_TRUE(sound.showTouches);
  EXPECT_TRUE(sound.guides);
  EXPECT_FALSE(ParseOptions({}).guides);
}

// Looks for fragments only, so the help can be laid out anew without touching the test. The store
// path depends on the environment, so it is compared with what DefaultStorePath() gives here and
// now.
TEST(OptionsTest, HelpShowsTheDefaultsAndTheExitStatuses) {
  const std::string help = UsageText();
  for (const char* part : {"default 600", "20 minutes of game time a level", "-h, --help", "Exit status",
                           "3 with --autoplay when a level failed"})
    EXPECT_NE(help.find(part), std::string::npos) << part;
  EXPECT_NE(help.find(DefaultStorePath()), std::string::npos);
}

// Rows pair XDG_DATA_HOME with HOME, where a null pointer means unset and "" means set but empty.
// An XDG folder counts only when it is an absolute path; otherwise the path is built under HOME,
// and with HOME unset or empty as well the result is an empty string.
TEST(OptionsTest, TheDefaultStoreFollowsTheDataFolderRules) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/data", "/home/cook", "/data/eightslices/progress.db"},
      {nullptr, "/home/cook", "/home/cook/.local/share/eightslices/progress.db"},
      {"", "/home/cook", "/home/cook/.local/share/eightslices/progress.db"},
      {"relative/data", "/home/cook", "/home/cook/.local/share/eightslices/progress.db"},
      {nullptr, nullptr, ""},
      {"relative/data", "", ""},
  };
  // The values are copied because a pointer from getenv may no longer hold after setenv. The two
  // flags keep a variable that was unset apart from one that was empty, so that each goes back
  // exactly as it was.
  const std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
  const bool hadXdg = std::getenv("XDG_DATA_HOME") != nullptr;
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const bool hadHome = std::getenv("HOME") != nullptr;
  auto set = [](const char* name, const char* value) {
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  };
  // The environment belongs to the whole process, so the loop has to reach the restoring lines
  // below it. EXPECT_EQ lets it run on after a mismatch, where an ASSERT would return with the
  // changed variables in place.
  for (const Case& c : cases) {
    set("XDG_DATA_HOME", c.xdg);
    set("HOME", c.home);
    EXPECT_EQ(DefaultStorePath(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
  set("XDG_DATA_HOME", hadXdg ? savedXdg.c_str() : nullptr);
  set("HOME", hadHome ? savedHome.c_str() : nullptr);
}

// Compares the whole message, so a change of wording in the parser needs the same change here.
TEST(OptionsTest, BadArgumentsGiveOneClearReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  // Text that is no number gets "expects", while a number outside the limits gets "must be" and is
  // quoted as typed. That holds even for values too big for the usual types: the 23 nines do not
  // fit 64 bits and 1e400 does not fit a double, yet both are reported as out of range. Repeats
  // are counted per option and not per spelling, so -h followed by --help is --help given twice.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames expects a whole number 0..2147483647, got \"ten\""},
      {{"--frames", "-1"}, "--frames must be 0..2147483647, got -1"},
      {{"--frames", "99999999999"}, "--frames must be 0..2147483647, got 99999999999"},
      {{"--frames", "99999999999999999999999"}, "--frames must be 0..2147483647, got 99999999999999999999999"},
      {{"--seconds", "nan"}, "--seconds must be a finite number 0..35791394, got nan"},
      {{"--seconds", "inf"}, "--seconds must be a finite number 0..35791394, got inf"},
      {{"--seconds", "-infinity"}, "--seconds must be a finite number 0..35791394, got -infinity"},
      {{"--seconds", "1e400"}, "--seconds must be a finite number 0..35791394, got 1e400"},
      {{"--seconds", "40000000"}, "--seconds must be a finite number 0..35791394, got 40000000"},
      {{"--seconds", "-0.5"}, "--seconds must be a finite number 0..35791394, got -0.5"},
      {{"--seconds", "soon"}, "--seconds expects a number of seconds 0..35791394, got \"soon\""},
      {{"--level", "0"}, "--level must be 1..2511885, got 0"},
      {{"--level", "10000000"}, "--level must be 1..2511885, got 10000000"},
      {{"--levels", "0"}, "--levels must be 1..2147483647, got 0"},
      {{"--seed", "-1"}, "--seed must be 0..4294967295, got -1"},
      {{"--seed", "4294967296"}, "--seed must be 0..4294967295, got 4294967296"},
      {{"--seed", "1x"}, "--seed expects a whole number 0..4294967295, got \"1x\""},
      {{"--seed", ""}, "--seed expects a whole number 0..4294967295, got \"\""},
      {{"--frames", "1", "--seconds", "1"}, "give --frames or --seconds, not both"},
      {{"--frames", "1", "--frames", "2"}, "--frames is given twice"},
      {{"--headless", "--headless"}, "--headless is given twice"},
      {{"-h", "--help"}, "--help is given twice"},
      {{"--scene", ""}, "--scene needs a scene name"},
      {{"--store", ""}, "--store needs a file path"},
      {{"--levels", "2"}, "--levels needs --autoplay"},
      {{"--fly"}, "unknown option \"--fly\" (see --help)"},
      {{"--audio-out"}, "--audio-out needs a value"},
      {{"--audio-out", ""}, "--audio-out needs a file path"},
      {{"--difficulty", "5-2"}, "--difficulty: \"5-2\": the range \"5-2\" runs backwards"},
      {{"--difficulty", "1,,3"}, "--difficulty: \"1,,3\": \"\" is not a whole number"},
      {{"--difficulty", "0-3"}, "--difficulty: \"0-3\": 0 is below 1"},
      {{"--replay", "a.rec", "--seed", "3"},
       "--replay takes only --content, --headless, --audio-out and --screenshot besides the file"},
      {{"--replay", "a.rec", "--guides"},
       "--replay takes only --content, --headless, --audio-out and --screenshot besides the file"},
      {{"--difficulty", "1", "--format", "xml"}, "--format expects csv, table or shard, got \"xml\""},
      {{"--autoplay-stats", "5"}, "--format, --autoplay-stats and --seeds need --difficulty"},
      {{"--difficulty", "1", "--jobs", "2"}, "--jobs needs --autoplay-stats or --seeds"},
      {{"--difficulty", "1-2511886"}, "--difficulty: \"1-2511886\": 2511886 is above 2511885"},
      {{"--difficulty", "1", "--seeds", "9-3"}, "--seeds: the range \"9-3\" runs backwards"},
      {{"--difficulty", "1", "--seeds", "1-4294967296"}, "--seeds must be 0..4294967295, got 4294967296"},
      {{"--difficulty", "1", "--seeds", "1-3", "--autoplay-stats", "3"},
       "give --autoplay-stats N (seeds 1..N) or --seeds A-B, not both"},
      {{"--difficulty", "1", "--format", "shard"}, "--format shard needs --autoplay-stats or --seeds"},
      {{"--merge"}, "--merge needs one or more shard files"},
      {{"--watch", "--no-watch"}, "give --watch or --no-watch, not both"},
      {{"--watch", "--record", "a.rec"},
       "--watch cannot go with --record: a recording holds to the content it started with"},
      {{"--replay", "a.rec", "--watch"},
       "--replay takes only --content, --headless, --audio-out and --screenshot besides the file"},
      {{"--merge", "--format", "csv"}, "--merge needs one or more shard files"},
      {{"--merge", "a", "--difficulty", "1"}, "--merge takes only --format csv or table besides the shard files"},
      {{"--record"}, "--record needs a value"},
  };
  for (const Case& c : cases) {
    // The line after the call is reached only when the arguments were accepted, which is the
    // failure here. Another exception type is not caught and would end the test at that row.
    try {
      ParseOptions(c.args);
      ADD_FAILURE() << "accepted " << c.args.front();
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.reason);
    }
  }
}

// The folder's one scene names a component type that does not exist, and the failure line has to
// lead to that spot.
TEST(SessionTest, AContentErrorNamesTheFileAndExitsWithStatusOne) {
  const auto dir = std::filesystem::temp_directory_path() / ("eightslices-bad-content-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "physics");
  // Each stream is a temporary that closes at the end of its statement, so the files are complete
  // on disk before the session reads them.
  std::ofstream(dir / "physics" / "layers.json") << "{}";
  std::ofstream(dir / "build.json") << R"({ "scenes": ["Broken"] })";
  std::ofstream(dir / "scenes" / "Broken.json") << "{ \"nodes\": [ { \"components\": [ { \"type\": \"Nope\" } ] } ] }";
  Options options;
  options.headless = true;
  options.frames = 1;
  options.content = dir.string();
  options.store = (dir / "store.db").string();
  // Both captures must exist before RunSession is called, since they collect what is said while
  // they live.
  Platform::ScopedLogCapture log;
  FailureCapture failures;
  EXPECT_EQ(RunSession(options), 1);
  // This one must stop the test, because front() on an empty list is undefined.
  ASSERT_EQ(failures.Lines().size(), 1u);
  const std::string& line = failures.Lines().front();
  // The place is given as a path into the JSON with indices from 0: the type of the first
  // component of the first node.
  EXPECT_NE(line.find("Broken.json: /nodes/0/components/0/type: unknown component type"), std::string::npos) << line;
  // The reason is told once, as the failure line, and must not appear a second time as an error in
  // the log.
  for (const auto& logged : log.sink().Lines()) EXPECT_NE(logged.level, Platform::LogLevel::Error) << logged.message;
  std::filesystem::remove_all(dir);
}

// The game's level scene opened by name plays the stored level like a normal start does.
TEST(SessionTest, ALevelSceneOpenedByNamePlaysTheStoredLevel) {
  const auto file = std::filesystem::temp_directory_path() / ("eightslices-scene-" + std::to_string(getpid()) + ".db");
  Platform::ScopedLogCapture log;
  EXPECT_EQ(RunSession(ParseOptions(
                {"--headless", "--scene", "Kitchen", "--level", "27", "--frames", "30", "--store", file.string()})),
            0);
  // A count of exactly 1 fails both when level 27 was not set up and when it was set up twice.
  EXPECT_EQ(log.sink().Count("Setting difficulty for: 27"), 1);
  EXPECT_EQ(log.sink().Count("slotCount: 4"), 1);
  // SQLite may keep -wal and -shm files beside the database, and removing a file that is not there
  // is no error.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
}

}  // namespace
