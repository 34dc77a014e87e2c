/*
 * Plays single levels from scratch and, when more than one job is asked for, spreads them over
 * forked processes tied to the parent by socket pairs. The parent sends a bare trial index; the
 * child got the content and trialAt through the fork, and answers with one fixed-size record.
 * Records can arrive in any order, so they wait in a map until those before them have been passed
 * on. A trial sets the log sink, store, random source and input for the whole process, so a
 * process plays one at a time.
 */
#include "autoplay/level_trial.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/core/content.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/store/store.h"
#include "input/mobile_input.h"

namespace {

class DiscardLog : public Platform::LogSink {
 public:
  void Write(Platform::LogLevel, std::string_view) override {}
};

// Clears the sink on every way out of the scope, exceptions included, so that the log is not left
// pointing at a destroyed local.
class ScopedSink {
 public:
  explicit ScopedSink(Platform::LogSink* sink) { Platform::Log::SetSink(sink); }
  ~ScopedSink() { Platform::Log::SetSink(nullptr); }
};

// What a worker sends back per trial.
struct Record {
  std::uint64_t index;
  LevelResult result;
};
// Records cross the socket as raw bytes. Both ends are forks of one program, so the layout agrees,
// but a member that owns memory would arrive as a dangling pointer.
static_assert(std::is_trivially_copyable_v<Record>);

// Sends without raising SIGPIPE when the other end has gone: that is reported as a failure instead.
bool SendAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads exactly size bytes; false at the end of the stream or on an error.
bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A worker plays the trials it is sent, one index at a time, until its socket closes.
[[noreturn]] void RunWorker(const std::shared_ptr<const Platform::Content>& content,
                            const std::function<LevelTrial(std::uint64_t)>& trialAt, int fd, double giveUpSeconds) {
  try {
    std::uint64_t index = 0;
    while (ReadAll(fd, &index, sizeof index)) {
      const Record record{index, PlayLevelTrial(content, trialAt(index), giveUpSeconds)};
      // The children leave by _exit, never by returning or throwing: unwinding would run the
      // destructor of their copy of the pool, which kills the sibling workers.
      if (!SendAll(fd, &record, sizeof record)) _exit(1);
    }
  } catch (...) {
    _exit(1);
  }
  _exit(0);
}

// The worker processes of one run; whatever way the run ends, each is told to stop and is waited for.
class Workers {
 public:
  struct Worker {
    pid_t pid;
    bool busy;
    std::string pending;  // bytes of a record not yet whole
  };
  std::vector<Worker> workers;
  std::vector<pollfd> sockets;

  ~Workers() { Stop(true); }
  // Closes the sockets (an idle worker then exits) and waits for every worker, after killing those still at
  // work when the run is abandoned; true when all exited cleanly.
  bool Stop(bool abandon = false) {
    // All sockets are closed before any wait, since an idle worker blocks in its read until the
    // stream ends.
    for (pollfd& socket : sockets)
      if (socket.fd >= 0) close(socket.fd), socket.fd = -1;
    bool clean = true;
    for (Worker& worker : workers) {
      if (worker.pid <= 0) continue;
      if (abandon) kill(worker.pid, SIGKILL);
      int status = 0;
      while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
      }
      clean = clean && WIFEXITED(status) && WEXITSTATUS(status) == 0;
      // A cleared pid makes a second Stop, such as the destructor's after a normal end, skip this
      // worker instead of signalling a pid that may have been reused.
      worker.pid = 0;
    }
    return clean;
  }
};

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
    // The inner block destroys the engine, input and autoplayer while the store is still in place.
    Platform::Engine engine;
    Platform::ScriptedInput input;
    engine.SetInputBackend(&input);
    engine.SetContent(content);
    Autoplayer autoplayer(input);
    autoplayer.continueAfterEnd = false;
    if (prepare) prepare(autoplayer);
    engine.Start();
    // The limit counts game time, not real time: 1800 seconds are 108000 frames of 1/60 s.
    const long long frames = static_cast<long long>(giveUpSeconds * 60);
    for (long long frame = 0; autoplayer.Results().empty() && frame < frames; ++frame) {
      autoplayer.Think();
      engine.StepFrame(1.0f / 60.0f);
      if (afterFrame) afterFrame(engine);
    }
    // Asks for a result rather than looking at the frame count, since the last allowed frame may
    // also have brought one.
    if (!autoplayer.Results().empty()) {
      result = autoplayer.Results().front();
    } else {
      // The other fields keep their defaults, so finished is false and Summarize does not count a
      // win.
      result.level = trial.level;
      result.ended = false;
      result.seconds = giveUpSeconds;
    }
  }
  Platform::UseStore(nullptr);
  return result;
}

void StreamLevelTrials(const std::shared_ptr<const Platform::Content>& content, std::uint64_t count,
                       const std::function<LevelTrial(std::uint64_t)>& trialAt, int jobs,
                       const std::function<void(std::uint64_t, const LevelResult&)>& take, double giveUpSeconds) {
  if (count == 0) return;
  // There are never more workers than trials and at least one job: 3 trials with 8 jobs give 3,
  // and 0 jobs give 1.
  jobs = static_cast<int>(std::clamp<std::uint64_t>(count, 1, static_cast<std::uint64_t>(std::max(1, jobs))));
  if (jobs == 1) {
    for (std::uint64_t i = 0; i < count; ++i) take(i, PlayLevelTrial(content, trialAt(i), giveUpSeconds));
    return;
  }

  std::fflush(nullptr);  // nothing buffered may be printed twice by the children
  Workers pool;
  for (int w = 0; w < jobs; ++w) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
      throw std::runtime_error("cannot make a socket for a trial worker");
    const pid_t pid = fork();
    if (pid < 0) {
      close(fds[0]);
      close(fds[1]);
      throw std::runtime_error("cannot start a trial worker");
    }
    if (pid == 0) {
      close(fds[0]);
      // The fork also copied the parent's ends of the earlier sockets. Kept open here, they would
      // hide the end of the stream from those workers until this one exits.
      for (const pollfd& other : pool.sockets) close(other.fd);
      RunWorker(content, trialAt, fds[1], giveUpSeconds);
    }
    // With the parent's copy closed, a worker that dies shows up as the end of the stream.
    close(fds[1]);
    pool.sockets.push_back({fds[0], POLLIN, 0});
    pool.workers.push_back({pid, false, {}});
  }

  // With 4 jobs the window is 256: while trial 10 is still awaited, nothing past trial 265 is
  // handed out, however slow trial 10 is.
  const std::uint64_t window = kMostTrialsAhead * static_cast<std::uint64_t>(jobs);
  std::map<std::uint64_t, LevelResult> early;  // results that came in before one of an earlier trial
  std::uint64_t next = 0;                      // the next trial to hand out
  std::uint64_t taken = 0;                     // the next trial to give to `take`
  auto handOut = [&] {
    for (size_t w = 0; w < pool.workers.size() && next < count && next < taken + window; ++w) {
      if (pool.workers[w].busy) continue;
      if (!SendAll(pool.sockets[w].fd, &next, sizeof next))
        throw std::runtime_error("a trial worker stopped before its trials were done");
      pool.workers[w].busy = true;
      ++next;
    }
  };
  handOut();
  while (taken < count) {
    // Waiting without a timeout works because trial `taken` is always with a worker here: handOut
    // has just run, and an idle worker gets the next index whenever none is outstanding.
    if (poll(pool.sockets.data(), pool.sockets.size(), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("waiting for the trial workers failed");
    }
    for (size_t w = 0; w < pool.sockets.size(); ++w) {
      // A hangup or error also sets revents; the read below then turns it into an exception.
      if (pool.sockets[w].fd < 0 || pool.sockets[w].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = read(pool.sockets[w].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("a trial worker stopped before its trials were done");
      std::string& pending = pool.workers[w].pending;
      pending.append(buffer, static_cast<size_t>(n));
      // A stream may deliver a record in pieces, so the part read so far waits for the next poll.
      if (pending.size() < sizeof(Record)) continue;
      Record record;
      std::memcpy(&record, pending.data(), sizeof record);
      pending.erase(0, sizeof record);
      // A worker holds one trial at a time, so bytes left after its record are as wrong as an
      // index outside the outstanding range.
      if (record.index < taken || record.index >= next || !pending.empty())
        throw std::runtime_error("a trial worker sent a result it was not asked for");
      pool.workers[w].busy = false;
      early.emplace(record.index, record.result);
    }
    // With taken at 5 and results 5, 6 and 8 in, this passes on 5 and 6 and stops at the gap.
    for (auto it = early.begin(); it != early.end() && it->first == taken; it = early.erase(it))
      take(taken++, it->second);
    // Comes after the taking, which moves the window forward as well as freeing workers.
    handOut();
  }
  if (!pool.Stop()) throw std::runtime_error("a trial worker did not stop cleanly");
}

std::vector<LevelResult> PlayLevelTrials(const std::shared_ptr<const Platform::Content>& content,
                                         const std::vector<LevelTrial>& trials, int jobs,
                                         const std::function<void(size_t, size_t)>& progress, double giveUpSeconds) {
  std::vector<LevelResult> results(trials.size());
  StreamLevelTrials(
      content, trials.size(), [&](std::uint64_t i) { return trials[i]; }, jobs,
      [&](std::uint64_t i, const LevelResult& result) {
        results[i] = result;
        // Results come in trial order, so i + 1 is the number done.
        if (progress) progress(i + 1, trials.size());
      },
      giveUpSeconds);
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
    // Wins of 10, 20, 40 and 50 seconds give (20 + 40) / 2 = 30.
    record.medianWinSeconds = n % 2 ? wins[n / 2] : (wins[n / 2 - 1] + wins[n / 2]) / 2;
  }
  return record;
}
