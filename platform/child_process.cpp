/*
 * Starts a program with its three standard streams redirected, waits for it and returns its exit
 * status. On Windows the arguments are quoted into one command line, the stream files are opened
 * as inheritable handles, and a piped input is fed to the child by this process before it waits.
 * Elsewhere the same request becomes a shell command line, where redirections and cat do that
 * work. Both variants refuse an empty command with -1.
 */
#include "platform/child_process.h"

#ifdef _WIN32
#include "platform/windows_text.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#else
#include <sys/wait.h>

#include <cstdlib>
#endif

namespace lisselmark {

#ifdef _WIN32

namespace {

// One argument as the C runtime's command-line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring text = L"\"";
    // Backslashes are held back until the next character shows whether they need doubling: one
    // backslash before a quote is written as three and then the quote, while one before a letter
    // stays single.
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote (and before the closing one) are doubled.
        text.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // Without the doubling, an argument ending in a backslash would escape the closing quote and
    // swallow the next argument.
    text.append(backslashes * 2, L'\\');
    return text + L"\"";
}

// Closes its handle on every return path. It must not be copied, as both copies would close the
// same handle.
struct Handle {
    HANDLE handle = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) CloseHandle(handle);
    }
};

HANDLE inheritableFile(const std::string& path, bool write) {
    // The TRUE makes the handle inheritable; the child could not use it as a standard stream
    // otherwise.
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(wideFromUtf8(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, write ? CREATE_ALWAYS : OPEN_EXISTING,
                       // Backup semantics let a folder be opened, as "< folder" does elsewhere.
                       write ? FILE_ATTRIBUTE_NORMAL : FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

int runChildProcess(const std::vector<std::string>& command, const ChildStreams& streams) {
    if (command.empty()) return -1;
    std::wstring line;
    for (const std::string& argument : command) line += (line.empty() ? L"" : L" ") + quoted(wideFromUtf8(argument));

    Handle input, pipeWrite, output, error;
    if (streams.inputThroughPipe) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        if (!CreatePipe(&input.handle, &pipeWrite.handle, &inherit, 0)) return -1;
        // If the child inherited the write end, it would keep its own input open and never see the
        // end of the file.
        SetHandleInformation(pipeWrite.handle, HANDLE_FLAG_INHERIT, 0);
    } else {
        input.handle = inheritableFile(streams.input.empty() ? "NUL" : streams.input, false);
    }
    output.handle = inheritableFile(streams.output, true);
    error.handle = inheritableFile(streams.error, true);
    if (input.handle == INVALID_HANDLE_VALUE || output.handle == INVALID_HANDLE_VALUE ||
        error.handle == INVALID_HANDLE_VALUE)
        return -1;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.handle;
    startup.hStdOutput = output.handle;
    startup.hStdError = error.handle;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
        return -1;
    Handle processHandle{process.hProcess}, threadHandle{process.hThread};

    // While the parent still held the read end, a write to a full pipe could block for good after
    // the child had exited, instead of failing.
    if (streams.inputThroughPipe) {
        // The child holds its own copy of the read end.
        CloseHandle(input.handle);
        // Marks the handle as closed, so that ~Handle does not close it again.
        input.handle = INVALID_HANDLE_VALUE;
        std::ifstream file(std::filesystem::u8path(streams.input), std::ios::binary);
        char buffer[65536];
        // A child that stops reading early makes WriteFile fail; that ends the feed.
        while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
            DWORD written = 0;
            if (!WriteFile(pipeWrite.handle, buffer, static_cast<DWORD>(file.gcount()), &written, nullptr)) break;
        }
        // Closing the write end gives the child its end of input. It has to come before the wait,
        // or each process would wait for the other.
        CloseHandle(pipeWrite.handle);
        pipeWrite.handle = INVALID_HANDLE_VALUE;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    if (!GetExitCodeProcess(process.hProcess, &status)) return -1;
    return static_cast<int>(status);
}

#else

namespace {

// Inside single quotes the shell takes everything literally except the quote itself, so that one
// is closed, escaped and reopened: it's becomes 'it'\''s'.
std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

int runChildProcess(const std::vector<std::string>& command, const ChildStreams& streams) {
    if (command.empty()) return -1;
    std::string line;
    for (const std::string& argument : command) line += (line.empty() ? "" : " ") + shellQuoted(argument);
    line += " > " + shellQuoted(streams.output) + " 2> " + shellQuoted(streams.error);
    const std::string input = streams.input.empty() ? "/dev/null" : streams.input;
    // The output redirections are already attached to the child's part, so putting cat in front
    // leaves them there. A pipeline's status is that of its last command, here the child.
    if (streams.inputThroughPipe)
        line = "cat " + shellQuoted(input) + " | " + line;
    else
        line += " < " + shellQuoted(input);
    const int wait = std::system(line.c_str());
    return wait != -1 && WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
}

#endif

}  // namespace lisselmark
