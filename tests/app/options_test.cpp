#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "platform/log.h"

namespace {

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
}

TEST(OptionsTest, BadArgumentsGiveOneClearReason) {
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames expects a number, got \"ten\""},
      {{"--frames", "-1"}, "--frames must not be negative"},
      {{"--level", "0"}, "--level must be 1 or more"},
      {{"--seed", "1x"}, "--seed expects a number, got \"1x\""},
      {{"--frames", "1", "--seconds", "1"}, "give --frames or --seconds, not both"},
      {{"--fly"}, "unknown option \"--fly\" (see --help)"},
  };
  for (const Case& c : cases) {
    try {
      ParseOptions(c.args);
      ADD_FAILURE() << "accepted " << c.args.front();
    } catch (const std::invalid_argument& e) {
      EXPECT_EQ(e.what(), c.reason);
    }
  }
}

TEST(SessionTest, AContentErrorNamesTheFileAndExitsWithStatusOne) {
  const auto dir = std::filesystem::temp_directory_path() / "eightslices-bad-content";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "scenes");
  std::ofstream(dir / "build.json") << R"({ "scenes": ["Broken"] })";
  std::ofstream(dir / "scenes" / "Broken.json") << "{ \"nodes\": [ { \"components\": [ { \"type\": \"Nope\" } ] } ] }";
  Options options;
  options.headless = true;
  options.frames = 1;
  options.content = dir.string();
  options.store = (dir / "store.db").string();
  Platform::ScopedLogCapture log;
  EXPECT_EQ(RunSession(options), 1);
  ASSERT_FALSE(log.sink().Lines().empty());
  const auto& line = log.sink().Lines().back();
  EXPECT_EQ(line.level, Platform::LogLevel::Error);
  EXPECT_NE(line.message.find("Broken.json: /nodes/0/components/0/type: unknown component type"), std::string::npos)
      << line.message;
  std::filesystem::remove_all(dir);
}

}  // namespace
