// nurvela-cmd: answer on stdout with exit 0, failure text on stderr with exit 1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/pathText.h"
#include "testEnv.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Holds the outcome of one run of the tool: its exit code and all it wrote to stdout and stderr.
// On Windows, "\r\n" is reduced to "\n" so both branches compare alike.
struct ToolRun {
    int exitCode;
    std::string out;
    std::string err;
};

#ifdef _WIN32
// One argument as the C runtime splits a command line: in quotes, a quote
// escaped by a backslash, backslashes doubled only before a quote.
std::wstring quoteArgument(const std::wstring& a) {
    std::wstring q = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : a) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character is known. Before a quote they are
        // doubled and one more is added to escape the quote; before anything else they stay as
        // they are. Example: a\"b becomes "a\\\"b".
        q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        q += c;
    }
    q.append(2 * backslashes, L'\\');
    return q + L"\"";
}

// nurvela-cmd.exe started directly (no shell), its streams read through
// pipes to their end (every handle of the child closed), with a data folder
// that does not exist.
std::string readToEnd(HANDLE pipe) {
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(pipe, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    // Only the '\r' of each "\r\n" is erased, so the text matches the POSIX branch's output.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The environment prefix is ignored here. The data folder is set in this process's environment
// instead, and the display variables in the prefix have no effect on Windows.
ToolRun runTool(const std::string&, const std::vector<std::string>& args) {
    std::wstring cmd = quoteArgument(nurvela::pathFromUtf8(NURVELA_CMD_PATH).wstring());
    for (const auto& a : args) cmd += L" " + quoteArgument(nurvela::utf8ToWide(a));
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    // Buffers larger than anything the tool writes: stdout is read to its end
    // before stderr without the child ever blocking on a full pipe.
    HANDLE outRead = nullptr, outWrite = nullptr, errRead = nullptr, errWrite = nullptr;
    // Each pipe gets a 64 KiB buffer (1 << 16).
    if (!CreatePipe(&outRead, &outWrite, &inherit, 1 << 16) || !CreatePipe(&errRead, &errWrite, &inherit, 1 << 16)) {
        ADD_FAILURE() << "CreatePipe: " << GetLastError();
        return {-1, "", ""};
    }
    // The write ends are inheritable through the SECURITY_ATTRIBUTES above. Only the read ends are
    // taken back, so the child receives just the handles it writes to.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = outWrite;
    si.hStdError = errWrite;
    PROCESS_INFORMATION pi{};
    const fs::path noData = fs::temp_directory_path() / "nurvela-cmd-nonexistent" / "nurvela";
    // The child copies the environment when it is created. Setting the variable just around
    // CreateProcessW gives the child a data folder that does not exist, and leaves the test's own
    // environment as it was once the variable is unset.
    nurvela::testenv::set("NURVELA_DATA_DIR", nurvela::pathToUtf8(noData));
    const BOOL started = CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    const DWORD startError = GetLastError();
    nurvela::testenv::unset("NURVELA_DATA_DIR");
    // The parent must close its own copies of the write ends before reading. If it did not,
    // readToEnd would never see the end of the pipe and would block for ever.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    // Both streams are read to their end before the wait. exitCode stays -1 if the process never
    // started.
    ToolRun r{-1, readToEnd(outRead), readToEnd(errRead)};
    CloseHandle(outRead);
    CloseHandle(errRead);
    EXPECT_TRUE(started) << "CreateProcessW: " << startError;
    if (started) {
        DWORD code = 0;
        WaitForSingleObject(pi.hProcess, INFINITE);
        GetExitCodeProcess(pi.hProcess, &code);
        r.exitCode = static_cast<int>(code);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    }
    return r;
}
#else
std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Inside single quotes the shell expands nothing. Each quote in the text becomes '\'' (close the
// quote, add an escaped quote, reopen the quote), so "it's" becomes 'it'\''s' and reaches the tool
// as one word.
std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun runTool(const std::string& envPrefix, const std::vector<std::string>& args) {
    const fs::path dir = fs::temp_directory_path() / ("nurvela-cmd-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // The prefix goes in unquoted, so its "env -u" options and its assignments apply to the tool
    // alone.
    std::string cmd = envPrefix + " " + quote(NURVELA_CMD_PATH);
    for (const auto& a : args) cmd += " " + quote(a);
    cmd += " >" + quote((dir / "out").string()) + " 2>" + quote((dir / "err").string());
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status. The exit code is taken only if the child exited normally,
    // and a child killed by a signal is reported as -1.
    ToolRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "out"), slurp(dir / "err")};
    fs::remove_all(dir);
    return r;
}
#endif

// Every route to a display is removed and the data folder points at a path that does not exist, so
// the outcome does not depend on the machine running the test.
const std::string kNoDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM NURVELA_DATA_DIR=/nonexistent/nurvela";

// Each case pairs an argument list with a fragment that the error text must contain. stdout must
// stay empty and the exit code must be 1.
TEST(NurvelaCmd, FailuresGoToStderrWithExitOne) {
    const struct {
        std::vector<std::string> args;
        const char* expectInErr;
    } cases[] = {
        {{"Content_status", "{}"}, "Commande inconnue: 'Content_status'"},
        {{"cache_word_audio", R"({"surah":1,"ayah":1,"word":65536,"url":"u"})"}, "'word'"},
        {{"sync_content", "{}"}, "'force'"},
        {{"read_content_sura", R"({"sura":-1})"}, "'read_content_sura'"},
        {{"get_cursor_position"}, "cursor position"},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        // Windows answers the cursor without a display (below).
        if (c.args[0] == "get_cursor_position") continue;
#endif
        const ToolRun r = runTool(kNoDisplay, c.args);
        EXPECT_EQ(r.exitCode, 1) << c.args[0];
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.expectInErr), std::string::npos) << r.err;
    }
}

TEST(NurvelaCmd, UsageErrorWithoutACommand) {
    // A missing command is a usage error and is told apart from a failed command by exit code 2
    // instead of 1.
    EXPECT_EQ(runTool(kNoDisplay, {}).exitCode, 2);
}

// A display that is set but cannot be used: the shell's failure text, exit 1,
// no abort.
TEST(NurvelaCmd, CursorPositionWithAnUnusableDisplayAnswersTheFailure) {
#ifndef NURVELA_CMD_QT_CURSOR
    GTEST_SKIP() << "nurvela-cmd built without Qt's window system";
#endif
    const struct {
        const char* env;
        const char* expectInErr;
    } cases[] = {
        {"env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:54321", ":54321"},
        {"env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=no-such-host.invalid:0", "no-such-host.invalid"},
        {"env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=no-such-platform", "no-such-platform"},
    };
    for (const auto& c : cases) {
        // The trace tags any failure with the environment line, so the failing case can be seen.
        SCOPED_TRACE(c.env);
        const ToolRun r = runTool(std::string(c.env) + " NURVELA_DATA_DIR=/nonexistent/nurvela",
                                  {"get_cursor_position", "{}"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.expectInErr), std::string::npos) << r.err;
        // One text: a single line.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    }
}

// On Windows the system answers, display or not.
TEST(NurvelaCmd, CursorPositionUnderADisplay) {
#ifndef _WIN32
#ifndef NURVELA_CMD_QT_CURSOR
    GTEST_SKIP() << "nurvela-cmd built without Qt's window system";
#endif
    const char* display = std::getenv("DISPLAY");
    // Outside Windows this test needs a usable X display and skips when there is none.
    if (!display || !*display) GTEST_SKIP() << "no X display";
#endif
    // The empty prefix leaves the test's own environment to the tool, including its display.
    const ToolRun r = runTool("", {"get_cursor_position", "{}"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // rfind with start position 0 matches only at the very beginning, so this checks that the
    // output starts with {"x":.
    EXPECT_EQ(r.out.rfind("{\"x\":", 0), 0u) << r.out;
    EXPECT_NE(r.out.find(",\"y\":"), std::string::npos) << r.out;
}

}  // namespace
