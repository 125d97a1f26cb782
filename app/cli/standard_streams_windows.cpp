#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <iostream>
#include <optional>
#include <streambuf>

#include "app/cli/standard_streams.h"

namespace zentavir {
namespace {

// UTF-16 as UTF-8; a surrogate without its pair is written as its own three bytes (so that the
// strict reader after refuses it rather than seeing a different character).
std::string Utf8(const wchar_t* wide, std::size_t size) {
    std::string utf8;
    utf8.reserve(size * 3);
    for (std::size_t i = 0; i < size; ++i) {
        char32_t c = static_cast<char16_t>(wide[i]);
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(wide[i + 1]) - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

// The length of the longest start of `utf8` that ends between whole sequences.
std::size_t WholeSequences(const std::string& utf8) {
    std::size_t end = utf8.size();
    // At most three bytes of an unfinished sequence stand at the end.
    for (std::size_t back = 1; back <= 3 && back <= utf8.size(); ++back) {
        const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (length > back) end = utf8.size() - back;
        break;
    }
    return end;
}

// Writes UTF-8 to a console window as wide characters.
class ConsoleOutput : public std::streambuf {
  public:
    explicit ConsoleOutput(HANDLE console) : console_(console) {}

  protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) pending_ += static_cast<char>(c);
        if (pending_.size() >= 4096) Flush(false);
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize size) override {
        pending_.append(data, static_cast<std::size_t>(size));
        Flush(false);
        return size;
    }
    int sync() override {
        Flush(true);
        return 0;
    }

  private:
    // Writes what is whole; with `all`, also a broken end (as the code page's replacement).
    void Flush(bool all) {
        const std::size_t whole = all ? pending_.size() : WholeSequences(pending_);
        if (whole == 0) return;
        const int size =
            MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), nullptr, 0);
        std::wstring wide(static_cast<std::size_t>(size), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, pending_.data(), static_cast<int>(whole), wide.data(),
                            size);
        DWORD written = 0;
        WriteConsoleW(console_, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        pending_.erase(0, whole);
    }

    HANDLE console_;
    std::string pending_;
};

// Reads what is typed into a console window, as UTF-8 with "\n" line ends.
class ConsoleInput : public std::streambuf {
  public:
    explicit ConsoleInput(HANDLE console) : console_(console) {}

  protected:
    int_type underflow() override {
        while (gptr() == egptr()) {
            wchar_t wide[1024];
            DWORD got = 0;
            if (!ReadConsoleW(console_, wide, 1024, &got, nullptr) || got == 0) {
                return traits_type::eof();
            }
            // Ctrl+Z at the start of a line ends the input, as it does for every console program.
            if (wide[0] == 0x1A) return traits_type::eof();
            buffer_ = Utf8(wide, got);
            std::erase(buffer_, '\r');
            setg(buffer_.data(), buffer_.data(), buffer_.data() + buffer_.size());
        }
        return traits_type::to_int_type(*gptr());
    }

  private:
    HANDLE console_;
    std::string buffer_;
};

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// The console buffers of the standard streams, for the life of the program. Gone before the
// streams themselves: what the streams still hold is written, and their own buffers put back.
class ConsoleStreams {
  public:
    ConsoleStreams() {
        if (const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE); IsConsole(handle)) {
            std::cout.rdbuf(&out_.emplace(handle));
        }
        if (const HANDLE handle = GetStdHandle(STD_ERROR_HANDLE); IsConsole(handle)) {
            std::cerr.rdbuf(&err_.emplace(handle));
        }
        if (const HANDLE handle = GetStdHandle(STD_INPUT_HANDLE); IsConsole(handle)) {
            std::cin.rdbuf(&in_.emplace(handle));
        }
    }
    ~ConsoleStreams() {
        std::cout.flush();
        std::cerr.flush();
        std::cout.rdbuf(cout_);
        std::cerr.rdbuf(cerr_);
        std::cin.rdbuf(cin_);
    }
    ConsoleStreams(const ConsoleStreams&) = delete;
    ConsoleStreams& operator=(const ConsoleStreams&) = delete;

  private:
    std::streambuf* const cout_ = std::cout.rdbuf();
    std::streambuf* const cerr_ = std::cerr.rdbuf();
    std::streambuf* const cin_ = std::cin.rdbuf();
    std::optional<ConsoleOutput> out_;
    std::optional<ConsoleOutput> err_;
    std::optional<ConsoleInput> in_;
};

}  // namespace

std::vector<std::string> ProgramArguments(int, char**) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; wide != nullptr && i < count; ++i) {
        arguments.push_back(Utf8(wide[i], wcslen(wide[i])));
    }
    LocalFree(wide);
    return arguments;
}

void PrepareStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    static ConsoleStreams console;
}

}  // namespace zentavir
