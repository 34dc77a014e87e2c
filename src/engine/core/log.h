#pragma once
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string message;
};

// Where log lines go. The default sink prints to stdout.
class LogSink {
 public:
  virtual ~LogSink() = default;
  // Receives one finished line.
  virtual void Write(LogLevel level, std::string_view message) = 0;
};

// Keeps every line in memory; tests install one to read what was logged.
class MemoryLogSink : public LogSink {
 public:
  void Write(LogLevel level, std::string_view message) override;
  // Every line written so far, oldest first.
  const std::vector<LogLine>& Lines() const { return lines_; }
  // Messages only, of every level.
  std::vector<std::string> Messages() const;
  // How many lines carry exactly this message.
  int Count(std::string_view message) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
};

namespace Log {
// Prints the message as it stands.
void Info(std::string_view message);
// Prints "warning: " and the message.
void Warning(std::string_view message);
// Prints "error: " and the message.
void Error(std::string_view message);
// Routes lines to the sink (nullptr restores stdout). The caller keeps the sink alive.
void SetSink(LogSink* sink);
}  // namespace Log

// Installs a memory sink for the lifetime of this object and restores the previous one after.
class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;
  MemoryLogSink& sink() { return sink_; }

 private:
  MemoryLogSink sink_;
  LogSink* previous_;
};

}  // namespace Platform
