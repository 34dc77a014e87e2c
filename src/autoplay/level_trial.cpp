#include "autoplay/level_trial.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "input/mobile_input.h"
#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/store/store.h"

namespace {

class DiscardLog : public Platform::LogSink {
 public:
  void Write(Platform::LogLevel, std::string_view) override {}
};

class ScopedSink {
 public:
  explicit ScopedSink(Platform::LogSink* sink) { Platform::Log::SetSink(sink); }
  ~ScopedSink() { Platform::Log::SetSink(nullptr); }
};

// What a worker sends back per trial.
struct Record {
  std::uint32_t index;
  LevelResult result;
};
static_assert(std::is_trivially_copyable_v<Record>);

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

[[noreturn]] void RunWorker(const std::shared_ptr<const Platform::Content>& content,
                            const std::vector<LevelTrial>& trials, int worker, int jobs, int fd, double giveUpSeconds) {
  for (size_t i = static_cast<size_t>(worker); i < trials.size(); i += static_cast<size_t>(jobs)) {
    const Record record{static_cast<std::uint32_t>(i), PlayLevelTrial(content, trials[i], giveUpSeconds)};
    if (!WriteAll(fd, &record, sizeof record)) _exit(1);
  }
  close(fd);
  _exit(0);
}

}  // namespace

LevelResult PlayLevelTrial(const std::shared_ptr<const Platform::Content>& content, LevelTrial trial,
                           double giveUpSeconds, const std::function<void(Autoplayer&)>& prepare,
                           const std::function<void(const Platform::Engine&)>& afterFrame) {
  DiscardLog discard;
  ScopedSink quiet(&discard);
  auto store = Platform::Store::OpenInMemory();
  Platform::UseStore(store.get());
  store->SetInt("Level.027!4#", trial.level);
  Platform::Random::Seed(trial.seed);
  MobileInput::ResetState();

  LevelResult result;
  {
    Platform::Engine engine;
    Platform::ScriptedInput input;
    engine.SetInputBackend(&input);
    engine.SetContent(content);
    Autoplayer autoplayer(input);
    autoplayer.continueAfterEnd = false;
    if (prepare) prepare(autoplayer);
    engine.Start();
    const long long frames = static_cast<long long>(giveUpSeconds * 60);
    for (long long frame = 0; autoplayer.Results().empty() && frame < frames; ++frame) {
      autoplayer.Think();
      engine.StepFrame(1.0f / 60.0f);
      if (afterFrame) afterFrame(engine);
    }
    if (!autoplayer.Results().empty()) {
      result = autoplayer.Results().front();
    } else {
      result.level = trial.level;
      result.ended = false;
      result.seconds = giveUpSeconds;
    }
  }
  Platform::UseStore(nullptr);
  return result;
}

std::vector<LevelResult> PlayLevelTrials(const std::shared_ptr<const Platform::Content>& content,
                                         const std::vector<LevelTrial>& trials, int jobs,
                                         const std::function<void(size_t, size_t)>& progress, double giveUpSeconds) {
  std::vector<LevelResult> results(trials.size());
  jobs = std::max(1, std::min<int>(jobs, static_cast<int>(trials.size())));
  if (jobs == 1) {
    for (size_t i = 0; i < trials.size(); ++i) {
      results[i] = PlayLevelTrial(content, trials[i], giveUpSeconds);
      if (progress) progress(i + 1, trials.size());
    }
    return results;
  }

  std::fflush(nullptr);  // nothing buffered may be printed twice by the children
  std::vector<pollfd> pipes;
  std::vector<pid_t> workers;
  for (int w = 0; w < jobs; ++w) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("cannot make a pipe for a trial worker");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot start a trial worker");
    if (pid == 0) {
      close(fds[0]);
      for (const pollfd& other : pipes) close(other.fd);
      RunWorker(content, trials, w, jobs, fds[1], giveUpSeconds);
    }
    close(fds[1]);
    pipes.push_back({fds[0], POLLIN, 0});
    workers.push_back(pid);
  }

  std::vector<std::string> pending(pipes.size());
  size_t done = 0;
  size_t open = pipes.size();
  while (open > 0) {
    if (poll(pipes.data(), pipes.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("waiting for the trial workers failed");
    }
    for (size_t w = 0; w < pipes.size(); ++w) {
      if (pipes[w].fd < 0 || pipes[w].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(pipes[w].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        close(pipes[w].fd);
        pipes[w].fd = -1;
        --open;
        continue;
      }
      pending[w].append(buffer, static_cast<size_t>(n));
      size_t used = 0;
      for (; pending[w].size() - used >= sizeof(Record); used += sizeof(Record)) {
        Record record;
        std::memcpy(&record, pending[w].data() + used, sizeof record);
        if (record.index < results.size()) results[record.index] = record.result;
        ++done;
        if (progress) progress(done, trials.size());
      }
      pending[w].erase(0, used);
    }
  }
  bool failed = false;
  for (pid_t pid : workers) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
  }
  if (failed || done != trials.size()) throw std::runtime_error("a trial worker stopped before its trials were done");
  return results;
}

LevelRecord Summarize(const std::vector<LevelResult>& results) {
  LevelRecord record;
  record.trials = static_cast<int>(results.size());
  std::vector<double> wins;
  for (const LevelResult& r : results) {
    if (r.finished) wins.push_back(r.seconds);
    record.lowestMoney = std::min(record.lowestMoney, r.lowestMoney);
  }
  record.wins = static_cast<int>(wins.size());
  if (!wins.empty()) {
    std::sort(wins.begin(), wins.end());
    const size_t n = wins.size();
    record.medianWinSeconds = n % 2 ? wins[n / 2] : (wins[n / 2 - 1] + wins[n / 2]) / 2;
  }
  return record;
}
