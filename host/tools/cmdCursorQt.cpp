// nurvela-cmd with Qt's window system (Linux and other X11/Wayland systems).
//
// get_cursor_position needs the window system: a QGuiApplication is made for
// it only when a display is configured; without one the command answers the
// shell's failure instead of aborting inside Qt. A display that is configured
// but cannot be used makes Qt end the process from its fatal-message path; the
// handler below turns that into the same kind of failure answer.
#include <QGuiApplication>
#include <QString>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cmdCursor.h"
#include "cursorPosition.h"

namespace nurvela::tool {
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
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* s = std::getenv(v); s && *s) return true;
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && *platform;
}

}  // namespace

CursorSource cursorSourceFor(const std::string& command, char* programName) {
    if (command != "get_cursor_position" || !displayConfigured()) {
        return []() -> std::pair<double, double> {
            throw std::runtime_error("no display to report the cursor position");
        };
    }
    static int qtArgc = 1;
    static char* qtArgv[] = {programName, nullptr};
    qInstallMessageHandler(onShellMessage);
    static std::unique_ptr<QGuiApplication> gui = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
    return desktopCursorPosition;
}

}  // namespace nurvela::tool
