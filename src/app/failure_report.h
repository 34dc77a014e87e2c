#pragma once
// Why the program exits with a non-zero status: one line on stderr, apart from the game's log on stdout.
#include <string>
#include <string_view>
#include <vector>

// Writes "eightslices: <reason>" on stderr (or to the capture installed by a test).
void ReportFailure(std::string_view reason);

// Collects the reported lines instead of printing them while it lives (tests).
class FailureCapture {
 public:
  FailureCapture();
  ~FailureCapture();
  FailureCapture(const FailureCapture&) = delete;
  FailureCapture& operator=(const FailureCapture&) = delete;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  friend void ReportFailure(std::string_view reason);
  std::vector<std::string> lines_;
  FailureCapture* previous_;
};
