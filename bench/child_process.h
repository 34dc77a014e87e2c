/*
 * The program is spawned from the exact path in args[0], its stdout is read to end of file, and
 * only then is it reaped and its figures filled in. Wall time therefore spans spawn to reaping. A
 * failed pipe or spawn throws, while a child that fails is reported through status.
 */
#pragma once
// Runs a program as a child process, timed from outside: wall time, CPU time and peak resident memory.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

struct ChildOutcome {
  std::string out;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  double peakMiB = 0;
  int status = 0;
};

// Runs the program with its stdout captured; stderr is left alone.
inline ChildOutcome RunChild(const std::vector<std::string>& args) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + args[0]);
  posix_spawn_file_actions_destroy(&actions);
  // While this copy of the write end stays open, the read loop below cannot see end of file.
  close(pipeFds[1]);
  ChildOutcome outcome;
  char buffer[4096];
  // Reading before waiting keeps a child with much output from blocking on a full pipe.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    outcome.out.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  outcome.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
  outcome.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  // Linux gives ru_maxrss in kB, so 51200 becomes 50 MiB.
  outcome.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  // A child killed by signal 9 gives 137, as in a shell.
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return outcome;
}
