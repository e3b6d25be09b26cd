/*
 * Runs child processes with their standard streams on pipes and gathers what they write and how
 * they end. Start spawns a child and files it under a number; Wait polls the open pipes, cuts what
 * arrives into lines and collects exits; Answer, Interrupt and Kill look the number up, then write
 * or signal. Until the destructor, reading and reaping happen only inside Wait, so a caller must
 * keep calling it for output and ends to appear.
 */
#include "runs/ChildRuns.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <map>

extern char** environ;

namespace nalvik::cli {

// Signals reach a run on their own.
void WatchSupervisorRequests(void (*)()) {}

namespace {

// A pipe's reading end and what came of it that is not yet a whole line.
struct TReader {
    int Fd = -1;
    std::string Partial;
};

struct TChild {
    pid_t Pid = -1;
    int In = -1;
    TReader Out, Err;
    // Once set, Pid may belong to another process, so nothing signals it or waits on it again.
    bool Reaped = false;
    int Status = 0;
};

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Moves what waits on reader into whole lines; at the end of its input, hands over a last line
// without its line end and forgets the descriptor (closed when close, as a pipe of a child).
void ReadLines(TReader& reader, int child, bool isErr, std::vector<TChildNews::TLine>& lines,
               bool close = true) {
    char buffer[4096];
    const ssize_t n = read(reader.Fd, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        if (!reader.Partial.empty()) lines.push_back({child, isErr, std::move(reader.Partial)});
        reader.Partial.clear();
        if (close) CloseFd(reader.Fd);
        // Wait skips a negative descriptor, so this also stops the polling of an input that is
        // left open.
        reader.Fd = -1;
        return;
    }
    reader.Partial.append(buffer, static_cast<std::size_t>(n));
    // One read may hold several lines or part of one: "ab\ncd" hands over "ab" and keeps "cd" for
    // the next read.
    for (std::size_t end; (end = reader.Partial.find('\n')) != std::string::npos;) {
        lines.push_back({child, isErr, reader.Partial.substr(0, end)});
        reader.Partial.erase(0, end + 1);
    }
}

}  // namespace

std::string ThisProgram() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminator, so its count sets the length; failure gives an empty path,
    // and Start answers an empty program with ENOENT.
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

struct TChildRuns::TState {
    std::map<int, TChild> Children;
    // Numbers are not reused and ended children stay in the map, so a late call with an old number
    // finds a reaped child and does nothing.
    int Next = 0;
    TReader Input;
    std::string Program;
};

// SIGPIPE is ignored from the start (SecureStandardStreams): an answer to a child that just
// ended fails, nothing more.
TChildRuns::TChildRuns(std::string program, int input) : State(std::make_unique<TState>()) {
    State->Program = std::move(program);
    State->Input.Fd = input;
}

TChildRuns::~TChildRuns() {
    for (auto& [id, child] : State->Children) {
        if (!child.Reaped) {
            kill(child.Pid, SIGKILL);
            // Collects the killed child so that it does not stay behind as a zombie.
            waitpid(child.Pid, nullptr, 0);
        }
        CloseFd(child.In);
        CloseFd(child.Out.Fd);
        CloseFd(child.Err.Fd);
    }
}

int TChildRuns::Start(const std::vector<std::string>& arguments, std::string& whyNot) {
    int in[2], out[2], err[2];
    // Close-on-exec keeps these ends out of other children, where a stray copy of a write end
    // would hold off the end of input its reader waits for.
    if (pipe2(in, O_CLOEXEC) != 0) return whyNot = std::strerror(errno), -1;
    if (pipe2(out, O_CLOEXEC) != 0) {
        whyNot = std::strerror(errno);
        close(in[0]), close(in[1]);
        return -1;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        whyNot = std::strerror(errno);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        return -1;
    }
    std::vector<std::string> words = {State->Program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies dup2 makes lose close-on-exec, so of the pipe ends the child keeps just these
    // three.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Group 0 makes the child lead its own process group, so Ctrl-C at the terminal does not reach
    // it and Interrupt decides when it is signalled.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int failed = words.front().empty() ? ENOENT
                                             : posix_spawn(&pid, words.front().c_str(), &actions,
                                                           &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent's copies of the child's ends must go, or reading the output would never come to
    // its end.
    close(in[0]), close(out[1]), close(err[1]);
    if (failed != 0) {
        whyNot = std::strerror(failed);
        close(in[1]), close(out[0]), close(err[0]);
        return -1;
    }
    const int id = State->Next++;
    TChild& child = State->Children[id];
    child.Pid = pid;
    child.In = in[1];
    child.Out.Fd = out[0];
    child.Err.Fd = err[0];
    return id;
}

TChildNews TChildRuns::Wait(std::chrono::milliseconds limit, bool readInput) {
    TChildNews news;
    std::vector<pollfd> waits;
    std::vector<std::pair<int, TReader*>> readers;  // child (-1: the input) for each wait
    for (auto& [id, child] : State->Children) {
        for (TReader* reader : {&child.Out, &child.Err}) {
            if (reader->Fd < 0) continue;
            waits.push_back({reader->Fd, POLLIN, 0});
            readers.emplace_back(id, reader);
        }
    }
    if (readInput && State->Input.Fd >= 0) {
        waits.push_back({State->Input.Fd, POLLIN, 0});
        readers.emplace_back(-1, &State->Input);
    }
    const int ready = poll(waits.data(), waits.size(), static_cast<int>(limit.count()));
    for (std::size_t i = 0; ready > 0 && i < waits.size(); ++i) {
        // A hang-up without data sets POLLHUP, not POLLIN; it too must lead to a read, which then
        // finds the end.
        if (waits[i].revents == 0) continue;
        auto [id, reader] = readers[i];
        if (id < 0) {
            std::vector<TChildNews::TLine> typed;
            ReadLines(*reader, -1, false, typed, false);  // stdin stays open, never reused
            for (auto& line : typed) news.Input.push_back(std::move(line.Text));
            news.InputEnded = reader->Fd < 0;
            continue;
        }
        ReadLines(*reader, id, reader == &State->Children[id].Err, news.Lines);
    }
    for (auto& [id, child] : State->Children) {
        // A child is reaped only after both its outputs have ended, so its last lines are handed
        // over no later than its end. One that closed them but still runs is tried again on the
        // next Wait.
        if (child.Reaped || child.Out.Fd >= 0 || child.Err.Fd >= 0) continue;
        int status = 0;
        if (waitpid(child.Pid, &status, WNOHANG) != child.Pid) continue;
        child.Reaped = true;
        CloseFd(child.In);
        // Exit status 3 gives 3 and 0; death by SIGKILL gives -1 and 9.
        news.Ends.push_back({id, WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                             WIFSIGNALED(status) ? WTERMSIG(status) : 0});
    }
    return news;
}

void TChildRuns::Answer(int child, const std::string& line) {
    const auto found = State->Children.find(child);
    if (found == State->Children.end() || found->second.In < 0) return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = write(found->second.In, text.data(), text.size());
}

void TChildRuns::Interrupt(int child, bool again) {
    const auto found = State->Children.find(child);
    if (found != State->Children.end() && !found->second.Reaped)
        kill(found->second.Pid, again ? SIGTERM : SIGINT);
}

void TChildRuns::Kill(int child) {
    const auto found = State->Children.find(child);
    if (found != State->Children.end() && !found->second.Reaped) kill(found->second.Pid, SIGKILL);
}

}  // namespace nalvik::cli
