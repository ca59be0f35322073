// nurvela-cmd <command> '<json args>': runs one command of the command
// surface, prints the JSON answer (exit 0) or the failure text on stderr
// (exit 1).
//
// get_cursor_position needs the window system: a QGuiApplication is made for
// it only when a display is configured; without one the command answers the
// shell's failure instead of aborting inside Qt. A display that is configured
// but cannot be used makes Qt end the process from its fatal-message path; the
// handler below turns that into the same kind of failure answer.
//
// Like the program, each run starts by removing the temporary files that a
// killed run left behind.
#include <QGuiApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "config.h"
#include "cursorPosition.h"
#include "dispatch.h"
#include "files/tempSweep.h"

namespace {
std::string gShellMessages;

// Collects what the window shell reports while it starts; on a fatal message
// answers it as the command's failure (exit 1) rather than aborting.
void onShellMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::string text = message.toStdString();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (type != QtFatalMsg) {
        gShellMessages += (gShellMessages.empty() ? "" : "; ") + text;
        return;
    }
    std::cerr << (gShellMessages.empty() ? text : gShellMessages) << std::endl;
    std::_Exit(1);
}

bool displayConfigured() {
#if defined(_WIN32) || defined(__APPLE__)
    return true;
#else
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* s = std::getenv(v); s && *s) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && *platform;
#endif
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: nurvela-cmd <command> '<json args>'\n";
        return 2;
    }
    const std::string command = argv[1];
    const std::string args = argc == 3 ? argv[2] : "";

    std::unique_ptr<QGuiApplication> gui;
    nurvela::CursorSource cursor = [] () -> std::pair<double, double> {
        throw std::runtime_error("no display to report the cursor position");
    };
    if (command == "get_cursor_position" && displayConfigured()) {
        static int qtArgc = 1;
        static char* qtArgv[] = {argv[0], nullptr};
        qInstallMessageHandler(onShellMessage);
        gui = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
        cursor = nurvela::desktopCursorPosition;
    }

    const nurvela::Config config = nurvela::loadConfig();
    nurvela::files::sweepStrayTemporaryFiles(config.dataDir);
    nurvela::Dispatcher dispatcher(config, cursor);
    const nurvela::CommandOutcome out = dispatcher.runNow(command, args);
    if (out.ok) {
        std::cout << out.text << '\n';
        return 0;
    }
    std::cerr << out.text << '\n';
    return 1;
}
