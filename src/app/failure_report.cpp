#include "app/failure_report.h"

#include <fmt/format.h>

#include <cstdio>

#include "engine/core/format.h"

namespace {
FailureCapture* capture = nullptr;
}  // namespace

void ReportFailure(std::string_view reason) {
  // One line, whatever names it holds.
  const std::string line = fmt::format("eightslices: {}", Platform::EscapedForMessage(reason));
  if (capture) {
    capture->lines_.push_back(line);
    return;
  }
  std::fflush(stdout);  // the log so far comes first when both streams go to one place
  fmt::print(stderr, "{}\n", line);
}

FailureCapture::FailureCapture() : previous_(capture) { capture = this; }
FailureCapture::~FailureCapture() { capture = previous_; }
