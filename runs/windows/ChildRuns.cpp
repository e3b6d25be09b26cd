#include "runs/ChildRuns.h"

#include <io.h>
#include <windows.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/windows/WideText.h"

namespace nalvik::cli {

namespace {

// The exit status a child ended by the supervisor is given.
constexpr UINT EndedBySupervisor = 1;

// The two requests of a run's supervisor, one named event each, named after the run's process
// so that the run finds them without being told.
std::wstring RequestEventName(DWORD process, bool again) {
    return (again ? L"Local\\nalvik-flash-quit-" : L"Local\\nalvik-flash-stop-") +
           std::to_wstring(process);
}

std::string SystemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = n > 0 ? Utf8(text) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    return message;
}

void CloseOnce(HANDLE& handle) {
    if (handle) CloseHandle(handle);
    handle = nullptr;
}

// One argument as the C runtime's parser reads it back: quoted, with backslashes doubled only
// where they come before a quote.
std::wstring Quoted(const std::wstring& word) {
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// The event of a request to the child process, not set: one left by another process (a process
// number is used again) is cleared.
HANDLE RequestEvent(DWORD process, bool again) {
    const HANDLE event =
        CreateEventW(nullptr, TRUE, FALSE, RequestEventName(process, again).c_str());
    if (event && GetLastError() == ERROR_ALREADY_EXISTS) ResetEvent(event);
    return event;
}

// A pipe whose end for the child is inheritable and whose end for the supervisor is not.
bool MakePipe(HANDLE& read, HANDLE& write, bool childReads) {
    if (!CreatePipe(&read, &write, nullptr, 0)) return false;
    SetHandleInformation(childReads ? read : write, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return true;
}

}  // namespace

std::string ThisProgram() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n < path.size() ? n : 0);
    return Utf8(path.c_str());
}

void WatchSupervisorRequests(void (*onRequest)()) {
    const DWORD self = GetCurrentProcessId();
    const HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, RequestEventName(self, false).c_str());
    const HANDLE quit = OpenEventW(SYNCHRONIZE, FALSE, RequestEventName(self, true).c_str());
    if (!stop || !quit) {  // not a run of a bench
        if (stop) CloseHandle(stop);
        if (quit) CloseHandle(quit);
        return;
    }
    // Lives as long as the process: the requests may come at any time.
    std::thread([stop, quit, onRequest] {
        const HANDLE either[] = {stop, quit};
        WaitForMultipleObjects(2, either, FALSE, INFINITE);
        onRequest();
        WaitForSingleObject(quit, INFINITE);
        onRequest();
    }).detach();
}

namespace {

struct TChild {
    HANDLE Process = nullptr;
    HANDLE In = nullptr;
    HANDLE Stop = nullptr, Quit = nullptr;
    std::thread Out, Err;  // each reads one pipe to its end, then the last waits for the end
    bool Ended = false;
};

// What the threads have read and not yet handed over, and the person's input.
struct TShared {
    std::mutex Mutex;
    std::condition_variable Changed;
    TChildNews News;  // lines and ends only
    std::vector<std::string> Input;
    bool InputEnded = false;
    std::map<int, int> OpenPipes;  // per child: pipes not yet read to their end
};

// Reads from handle to its end, handing each whole line to take (its line end, LF or CR LF,
// taken off) and at the end a last line without one, with the shared lock held.
template <typename TTake>
void ReadLines(TShared& shared, HANDLE handle, TTake take) {
    std::string partial;
    const auto hand = [&](std::string line) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        take(std::move(line));
    };
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        std::lock_guard lock(shared.Mutex);
        partial.append(buffer, got);
        for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
            hand(partial.substr(0, end));
            partial.erase(0, end + 1);
        }
        shared.Changed.notify_all();
    }
    std::lock_guard lock(shared.Mutex);
    if (!partial.empty()) hand(std::move(partial));
    shared.Changed.notify_all();
}

// Reads a child's pipe to its end; the last of a child's readers to finish waits for the child's
// end and hands it over, after every line of that child.
void ReadPipe(const std::shared_ptr<TShared>& shared, HANDLE pipe, int child, bool isErr,
              HANDLE process) {
    ReadLines(*shared, pipe, [&](std::string line) {
        shared->News.Lines.push_back({child, isErr, std::move(line)});
    });
    CloseHandle(pipe);
    bool last = false;
    {
        std::lock_guard lock(shared->Mutex);
        last = --shared->OpenPipes[child] == 0;
    }
    if (!last) return;
    WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    std::lock_guard lock(shared->Mutex);
    shared->News.Ends.push_back({child, static_cast<int>(status), 0});
    shared->Changed.notify_all();
}

// Reads the person's lines from input (a console, pipe or file) until its end.
void ReadInput(const std::shared_ptr<TShared>& shared, HANDLE input) {
    ReadLines(*shared, input, [&](std::string line) { shared->Input.push_back(std::move(line)); });
    std::lock_guard lock(shared->Mutex);
    shared->InputEnded = true;
    shared->Changed.notify_all();
}

}  // namespace

struct TChildRuns::TState {
    std::wstring Program;
    HANDLE Input = INVALID_HANDLE_VALUE;
    bool ReadingInput = false;
    HANDLE Job = nullptr;
    std::map<int, TChild> Children;
    int Next = 0;
    std::shared_ptr<TShared> Shared = std::make_shared<TShared>();
};

// The children are put in a job that ends them all when its last handle closes: when the
// supervisor ends, however it ends, no run outlives it holding an adapter.
TChildRuns::TChildRuns(std::string program, int input) : State(std::make_unique<TState>()) {
    State->Program = Wide(program);
    if (input >= 0) State->Input = reinterpret_cast<HANDLE>(_get_osfhandle(input));
    State->Job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (State->Job && !SetInformationJobObject(State->Job, JobObjectExtendedLimitInformation,
                                               &limits, sizeof limits))
        CloseOnce(State->Job);
}

TChildRuns::~TChildRuns() {
    for (auto& [id, child] : State->Children) {
        if (!child.Ended) TerminateProcess(child.Process, EndedBySupervisor);
        // The readers end with the pipes, which end with the process.
        child.Out.join();
        child.Err.join();
        CloseOnce(child.Process);
        CloseOnce(child.In);
        CloseOnce(child.Stop);
        CloseOnce(child.Quit);
    }
    CloseOnce(State->Job);
    // A reader of the person's input may still wait in its read; it keeps what it needs.
}

int TChildRuns::Start(const std::vector<std::string>& arguments, std::string& whyNot) {
    HANDLE inRead = nullptr, inWrite = nullptr, outRead = nullptr, outWrite = nullptr,
           errRead = nullptr, errWrite = nullptr;
    const auto fail = [&](DWORD error) {
        for (HANDLE* handle : {&inRead, &inWrite, &outRead, &outWrite, &errRead, &errWrite})
            CloseOnce(*handle);
        whyNot = SystemMessage(error);
        // Some messages name the file as an insert, which is not filled in.
        if (const auto at = whyNot.find("%1"); at != std::string::npos)
            whyNot.replace(at, 2, Utf8(State->Program.c_str()));
        return -1;
    };
    if (State->Program.empty()) return fail(ERROR_FILE_NOT_FOUND);
    if (!MakePipe(inRead, inWrite, true) || !MakePipe(outRead, outWrite, false) ||
        !MakePipe(errRead, errWrite, false))
        return fail(GetLastError());

    std::wstring line = Quoted(State->Program);
    for (const std::string& argument : arguments) line += L" " + Quoted(Wide(argument));
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = inRead;
    startup.StartupInfo.hStdOutput = outWrite;
    startup.StartupInfo.hStdError = errWrite;
    // The child inherits its three ends and nothing else, whatever else this process holds.
    HANDLE inherited[] = {inRead, outWrite, errWrite};
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size) ||
        !UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   inherited, sizeof inherited, nullptr, nullptr))
        return fail(GetLastError());
    // No console: a Ctrl-C at the person's console reaches the supervisor alone, which passes it
    // on once. Suspended until it is in the job and its requests' events exist.
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(State->Program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | DETACHED_PROCESS |
                                            CREATE_NEW_PROCESS_GROUP | EXTENDED_STARTUPINFO_PRESENT,
                                        nullptr, nullptr, &startup.StartupInfo, &process);
    const DWORD error = GetLastError();
    DeleteProcThreadAttributeList(startup.lpAttributeList);
    CloseOnce(inRead);
    CloseOnce(outWrite);
    CloseOnce(errWrite);
    if (!started) return fail(error);

    TChild child;
    child.Process = process.hProcess;
    child.In = inWrite;
    child.Stop = RequestEvent(process.dwProcessId, false);
    child.Quit = RequestEvent(process.dwProcessId, true);
    if (!child.Stop || !child.Quit) {
        const DWORD eventError = GetLastError();
        TerminateProcess(process.hProcess, EndedBySupervisor);
        CloseHandle(process.hThread);
        CloseOnce(child.Process);
        CloseOnce(child.In);
        CloseOnce(child.Stop);
        CloseOnce(child.Quit);
        return fail(eventError);
    }
    if (State->Job) AssignProcessToJobObject(State->Job, process.hProcess);
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);

    const int id = State->Next++;
    {
        std::lock_guard lock(State->Shared->Mutex);
        State->Shared->OpenPipes[id] = 2;
    }
    child.Out = std::thread(ReadPipe, State->Shared, outRead, id, false, process.hProcess);
    child.Err = std::thread(ReadPipe, State->Shared, errRead, id, true, process.hProcess);
    State->Children.emplace(id, std::move(child));
    return id;
}

TChildNews TChildRuns::Wait(std::chrono::milliseconds limit, bool readInput) {
    TShared& shared = *State->Shared;
    if (readInput && !State->ReadingInput && State->Input != INVALID_HANDLE_VALUE) {
        State->ReadingInput = true;
        std::thread(ReadInput, State->Shared, State->Input).detach();
    }
    std::unique_lock lock(shared.Mutex);
    const auto ready = [&] {
        return !shared.News.Lines.empty() || !shared.News.Ends.empty() ||
               (readInput && (!shared.Input.empty() || shared.InputEnded));
    };
    shared.Changed.wait_for(lock, limit, ready);
    TChildNews news = std::move(shared.News);
    shared.News = {};
    if (readInput) {
        news.Input = std::move(shared.Input);
        shared.Input.clear();
        news.InputEnded = shared.InputEnded;
    }
    for (const TChildNews::TEnd& end : news.Ends) {
        TChild& child = State->Children.at(end.Child);
        child.Ended = true;
        CloseOnce(child.In);
        CloseOnce(child.Stop);  // the next child may have the same process number
        CloseOnce(child.Quit);
    }
    return news;
}

void TChildRuns::Answer(int child, const std::string& line) {
    const auto found = State->Children.find(child);
    if (found == State->Children.end() || !found->second.In) return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(found->second.In, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void TChildRuns::Interrupt(int child, bool again) {
    const auto found = State->Children.find(child);
    if (found != State->Children.end() && !found->second.Ended)
        SetEvent(again ? found->second.Quit : found->second.Stop);
}

void TChildRuns::Kill(int child) {
    const auto found = State->Children.find(child);
    if (found != State->Children.end() && !found->second.Ended)
        TerminateProcess(found->second.Process, EndedBySupervisor);
}

}  // namespace nalvik::cli
