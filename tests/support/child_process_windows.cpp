#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "tests/support/child_process.h"

namespace zentavir::support {
namespace {

HANDLE Handle(std::intptr_t value) { return reinterpret_cast<HANDLE>(value); }

// UTF-8 as UTF-16. A surrogate written the way UTF-8 writes other characters (ED A0 80 for
// U+D800) becomes that surrogate, so that a test can hand a program the lone surrogates a
// Windows command line may hold. Throws for bytes that are no such text.
std::wstring Wide(std::string_view utf8) {
    std::wstring wide;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || i + length > utf8.size()) {
            throw std::invalid_argument("Windows takes only text, not bytes, as arguments");
        }
        char32_t c = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                throw std::invalid_argument("Windows takes only text, not bytes, as arguments");
            }
            c = (c << 6) | (next & 0x3F);
        }
        i += length;
        if (c >= 0x10000) {
            wide += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(c);
        }
    }
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size,
                        nullptr, nullptr);
    return utf8;
}

// One argument as the C library of the program splits its command line again: quoted when it
// holds white space or quotes (or is empty), backslashes doubled only before a quote.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
    if (!line.empty()) line += L' ';
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

std::wstring Upper(std::wstring_view text) {
    std::wstring upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    return upper;
}

// This process's environment with `changes` made (names compared as Windows compares them,
// without regard to case), as the block CreateProcessW takes: sorted, each entry ended by a
// nul, and one more at the end.
std::wstring ChangedEnvironment(const EnvironmentChanges& changes) {
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        // Entries such as "=C:=C:\dir" keep a drive's folder; their name starts after the "=".
        const std::wstring name(text.substr(0, text.find(L'=', 1)));
        const bool changed = std::any_of(changes.begin(), changes.end(), [&](const auto& change) {
            return Upper(Wide(change.first)) == Upper(name);
        });
        if (!changed) entries.emplace_back(text);
    }
    FreeEnvironmentStringsW(block);
    for (const auto& [name, value] : changes) {
        if (value) entries.push_back(Wide(name) + L"=" + Wide(*value));
    }
    std::sort(entries.begin(), entries.end(),
              [](const std::wstring& a, const std::wstring& b) { return Upper(a) < Upper(b); });
    std::wstring environment;
    for (const std::wstring& entry : entries) {
        environment += entry;
        environment += L'\0';
    }
    environment += L'\0';
    return environment;
}

// The folder of the running program, with its final "\".
std::wstring OwnFolder() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring ProgramPath(const std::string& program) {
    std::wstring path = Wide(program);
    const bool absolute = path.size() > 2 && (path[1] == L':' || path.starts_with(L"\\\\"));
    if (!absolute) path = OwnFolder() + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

// A new file in the temporary folder holding `content`; its path.
std::wstring TemporaryFile(const std::string& content) {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"zen", 0, path) == 0) {
        throw std::runtime_error("GetTempFileName");
    }
    const HANDLE file =
        CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFile");
    DWORD written = 0;
    WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

HANDLE OpenInherited(const std::wstring& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    &inherited, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("CreateFile");
    return file;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const EnvironmentChanges& environment, const std::string& input) {
    const std::wstring program_path = ProgramPath(program);
    std::wstring command_line;
    AppendQuoted(command_line, program_path);
    for (const std::string& argument : arguments) AppendQuoted(command_line, Wide(argument));
    std::wstring variables = ChangedEnvironment(environment);

    const std::wstring error_path = TemporaryFile("");
    stderr_path_ = Utf8(error_path);
    const std::wstring input_path = TemporaryFile(input);
    HANDLE handles[3] = {OpenInherited(input_path, GENERIC_READ, OPEN_EXISTING), nullptr,
                         OpenInherited(error_path, GENERIC_WRITE, TRUNCATE_EXISTING)};
    HANDLE read_end = nullptr;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    if (!CreatePipe(&read_end, &handles[1], &inherited, 0)) throw std::runtime_error("pipe");
    SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);

    // Only these three handles go to the child: not the pipes of other children a test runs.
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    InitializeProcThreadAttributeList(list, 1, 0, &size);
    UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles, sizeof handles,
                              nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = handles[0];
    startup.StartupInfo.hStdOutput = handles[1];
    startup.StartupInfo.hStdError = handles[2];
    startup.lpAttributeList = list;
    PROCESS_INFORMATION started{};
    const BOOL created =
        CreateProcessW(program_path.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT | CREATE_NO_WINDOW,
                       variables.data(), nullptr, &startup.StartupInfo, &started);
    DeleteProcThreadAttributeList(list);
    for (const HANDLE handle : handles) CloseHandle(handle);
    // The child holds the file open; its name is no longer needed.
    DeleteFileW(input_path.c_str());
    stdout_ = reinterpret_cast<std::intptr_t>(read_end);
    if (!created) throw std::runtime_error("cannot start " + program);
    CloseHandle(started.hThread);
    process_ = reinterpret_cast<std::intptr_t>(started.hProcess);
    pid_ = static_cast<pid_t>(started.dwProcessId);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) Stop(9);
    if (stdout_ != -1) CloseHandle(Handle(stdout_));
    DeleteFileW(Wide(stderr_path_).c_str());
}

bool ChildProcess::ReadMore() {
    // An anonymous pipe cannot be waited on with a time-out: asked what it holds until then.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < give_up) {
        DWORD available = 0;
        // Fails once the pipe is empty and every writer has closed it: the end.
        if (!PeekNamedPipe(Handle(stdout_), nullptr, 0, nullptr, &available, nullptr)) {
            return false;
        }
        if (available > 0) {
            char chunk[4096];
            DWORD got = 0;
            if (!ReadFile(Handle(stdout_), chunk, std::min<DWORD>(available, sizeof chunk), &got,
                          nullptr) ||
                got == 0) {
                return false;
            }
            pending_.append(chunk, got);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

Finished ChildProcess::Finish() {
    while (ReadMore()) {
    }
    Finished finished;
    finished.exit_code = Wait();
    finished.out = std::move(pending_);
    pending_.clear();
    finished.err = ErrorOutput();
    return finished;
}

int ChildProcess::Stop(int signal) {
    if (pid_ > 0) TerminateProcess(Handle(process_), static_cast<UINT>(signal));
    return Wait();
}

int ChildProcess::Wait() {
    if (pid_ <= 0) return -1;
    WaitForSingleObject(Handle(process_), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(Handle(process_), &code);
    CloseHandle(Handle(process_));
    process_ = 0;
    pid_ = -1;
    return static_cast<int>(code);
}

std::string ChildProcess::ErrorOutput() const {
    const HANDLE file =
        CreateFileW(Wide(stderr_path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
    CloseHandle(file);
    return text;
}

}  // namespace zentavir::support
