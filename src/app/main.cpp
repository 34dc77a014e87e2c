// eightslices: runs the game. Until the windowed build exists every run is headless.
#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/difficulty_table.h"
#include "app/failure_report.h"
#include "app/options.h"
#include "app/session.h"

int main(int argc, char** argv) {
  Options options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& e) {
    ReportFailure(e.what());
    return 2;
  }
  if (options.help) {
    fmt::print("{}", UsageText());
    return 0;
  }
  if (!options.difficulty.empty() || !options.merge.empty()) return RunDifficultyTable(options);
  return RunSession(options);
}
