#include "tool_run.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

extern char** environ;

namespace lisselmark::bench {

namespace {

// The peak resident memory of the process's current program, in KiB (0
// when it cannot be read). The peak the kernel keeps for a child (wait4's
// ru_maxrss) starts from this program's, as the child ran in a copy of it
// before its exec; the tool's own peak is what its program reports.
long peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "VmHWM:") == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

// Writes the file into the pipe from a thread of its own, then closes it.
class PipeFeeder {
public:
    PipeFeeder(const std::string& path, int writeEnd)
        : thread_([path, writeEnd] {
              std::ifstream in(path, std::ios::binary);
              std::vector<char> buffer(1 << 20);
              while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0) {
                  const char* at = buffer.data();
                  std::size_t left = static_cast<std::size_t>(in.gcount());
                  while (left > 0) {
                      const ssize_t written = write(writeEnd, at, left);
                      if (written <= 0) break;
                      at += written;
                      left -= static_cast<std::size_t>(written);
                  }
                  if (left > 0) break;
              }
              close(writeEnd);
          }) {}
    ~PipeFeeder() { thread_.join(); }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

private:
    std::thread thread_;
};

// The environment of this program with `additions` ("NAME=VALUE") in place
// of any variables of the same names.
std::vector<std::string> environmentWith(const std::vector<std::string>& additions) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const bool replaced = std::any_of(additions.begin(), additions.end(), [&](const std::string& addition) {
            return addition.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (!replaced) entries.push_back(text);
    }
    entries.insert(entries.end(), additions.begin(), additions.end());
    return entries;
}

// While it lives, the calling thread (and so a child it starts) may run on
// every processor that is online.
class AnyProcessor {
public:
    explicit AnyProcessor(bool wanted) {
        if (!wanted || sched_getaffinity(0, sizeof(saved_), &saved_) != 0) return;
        cpu_set_t all;
        CPU_ZERO(&all);
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        for (long cpu = 0; cpu < online && cpu < CPU_SETSIZE; ++cpu) CPU_SET(static_cast<int>(cpu), &all);
        widened_ = sched_setaffinity(0, sizeof(all), &all) == 0;
    }
    ~AnyProcessor() {
        if (widened_) sched_setaffinity(0, sizeof(saved_), &saved_);
    }
    AnyProcessor(const AnyProcessor&) = delete;
    AnyProcessor& operator=(const AnyProcessor&) = delete;

private:
    cpu_set_t saved_{};
    bool widened_ = false;
};

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ToolRun runTool(const std::string& tool, const std::vector<std::string>& args, const ToolLaunch& launch) {
    std::vector<std::string> argvStrings = {tool};
    argvStrings.insert(argvStrings.end(), args.begin(), args.end());
    std::vector<char*> argv = pointersTo(argvStrings);
    std::vector<std::string> environmentStrings = environmentWith(launch.environment);
    std::vector<char*> envp = pointersTo(environmentStrings);
    const bool piped = !launch.pipedInput.empty();
    pid_t pid = 0;
    int pipeEnds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (piped) {
        if (pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], 0);
    }
    const auto start = std::chrono::steady_clock::now();
    int spawned = 0;
    {
        const AnyProcessor anyProcessor(launch.anyProcessor);
        spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), envp.data());
    }
    posix_spawn_file_actions_destroy(&actions);
    if (piped) close(pipeEnds[0]);
    if (spawned != 0) {
        if (piped) close(pipeEnds[1]);
        return {};
    }
    std::optional<PipeFeeder> feeder;
    if (piped) feeder.emplace(launch.pipedInput, pipeEnds[1]);
    long peakKiB = 0;
    int status = 0;
    if (launch.watchMemory) {
        // The peak only grows; it is read until the tool ends (every few
        // milliseconds, which costs it nothing that shows).
        for (;;) {
            peakKiB = std::max(peakKiB, peakResidentKiB(pid));
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) break;
            if (done < 0) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    } else if (waitpid(pid, &status, 0) != pid) {
        return {};
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, static_cast<double>(peakKiB) / 1024.0, seconds};
}

}  // namespace lisselmark::bench
