/*
 * Sends each log line to the one current sink, which is stdout until SetSink replaces it. The Log
 * functions pass on the level and the bare message. Prefixes and escaping are added by the stdout
 * sink alone, so a memory sink holds messages exactly as they were logged.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/format.h"

namespace Platform {
namespace {

class StdoutSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view message) override {
    const char* prefix = level == LogLevel::Warning ? "warning: " : level == LogLevel::Error ? "error: " : "";
    fmt::print(stdout, "{}{}\n", prefix, EscapedForMessage(message));
    std::fflush(stdout);
  }
};

StdoutSink stdoutSink;
LogSink* currentSink = &stdoutSink;

}  // namespace

void MemoryLogSink::Write(LogLevel level, std::string_view message) { lines_.push_back({level, std::string(message)}); }

std::vector<std::string> MemoryLogSink::Messages() const {
  std::vector<std::string> out;
  for (const auto& line : lines_) out.push_back(line.message);
  return out;
}

int MemoryLogSink::Count(std::string_view message) const {
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.message == message; }));
}

namespace Log {
void Info(std::string_view message) { currentSink->Write(LogLevel::Info, message); }
void Warning(std::string_view message) { currentSink->Write(LogLevel::Warning, message); }
void Error(std::string_view message) { currentSink->Write(LogLevel::Error, message); }
void SetSink(LogSink* sink) { currentSink = sink ? sink : &stdoutSink; }
}  // namespace Log

// Saves the current sink before replacing it. Nested captures must end in reverse order, or a sink
// that is already gone would be put back.
ScopedLogCapture::ScopedLogCapture() : previous_(currentSink) { Log::SetSink(&sink_); }
ScopedLogCapture::~ScopedLogCapture() { Log::SetSink(previous_); }

}  // namespace Platform
