// Program entry: builds the application (schemes, profile, window, bridge),
// runs the setup step (window-state facility, tray) and the event loop.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <cstdio>
#include <filesystem>

#ifndef _WIN32
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "bridge.h"
#include "config.h"
#include "contentPolicy.h"
#include "cursorPosition.h"
#include "dispatch.h"
#include "localFileScope.h"
#include "identity.h"
#include "mainWindow.h"
#include "resizeEdges.h"
#include "schemes.h"
#include "shellWindow.h"
#include "tray.h"
#include "windowStateKeeper.h"

using namespace nurvela;

namespace {

#ifndef _WIN32
int gSignalPipe[2] = {-1, -1};
void onTerminationSignal(int) {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(gSignalPipe[1], &b, 1);
}
// SIGTERM and SIGINT end the program the same orderly way as "Quitter", so
// the page's storage and the window-state file are written.
void quitOnTerminationSignals(QObject* owner) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalPipe) != 0) return;
    auto* notifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char b;
        [[maybe_unused]] auto n = ::read(gSignalPipe[0], &b, 1);
        QCoreApplication::exit(0);
    });
    struct sigaction sa {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}
#endif

QString qpath(const std::filesystem::path& p) { return QString::fromStdString(p.string()); }

[[noreturn]] void fatal(const QString& what) {
    std::fprintf(stderr, "La construction de l'application a echoue: %s\n", qPrintable(what));
    std::fflush(stderr);
    std::_Exit(1);
}

// qwebchannel.js ships inside Qt's web channel library; injected scripts are
// not subject to the page's policy.
QWebEngineScript webChannelScript() {
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!f.open(QIODevice::ReadOnly)) fatal(QStringLiteral("qwebchannel.js introuvable"));
    QWebEngineScript s;
    s.setName(QStringLiteral("qwebchannel"));
    s.setSourceCode(QString::fromUtf8(f.readAll()));
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::MainWorld);
    s.setRunsOnSubFrames(false);
    return s;
}

// Files the page offers for download (backups) go where the user says.
void askWhereToSave(QWebEngineDownloadRequest* download) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString suggested = QDir(dir).filePath(download->suggestedFileName());
    const QString target = QFileDialog::getSaveFileName(mainWindow(), QString(), suggested);
    if (target.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo info(target);
    download->setDownloadDirectory(info.absolutePath());
    download->setDownloadFileName(info.fileName());
    download->accept();
}

}  // namespace

int main(int argc, char** argv) {
    registerSchemes();
    registerBridgeTypes();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(identity::kProductName));
    QApplication::setApplicationVersion(QString::fromUtf8(identity::kVersion));
    QApplication::setOrganizationName(QString::fromUtf8(identity::kMaker));
    QApplication::setDesktopFileName(QString::fromUtf8(kAppIdentifier));
    QIcon icon;
    for (const char* name : {":/icons/32x32.png", ":/icons/128x128.png", ":/icons/128x128@2x.png"})
        icon.addFile(QString::fromLatin1(name));
    QApplication::setWindowIcon(icon);
    // The window's close ends the program explicitly; the tray never keeps it alive.
    QApplication::setQuitOnLastWindowClosed(false);
#ifndef _WIN32
    quitOnTerminationSignals(&app);
#endif

    const Config config = loadConfig();
    for (const auto& dir : {config.dataDir, config.localDataDir})
        if (!QDir().mkpath(qpath(dir))) fatal(QStringLiteral("dossier inaccessible: ") + qpath(dir));
    for (const char* h : {"NURVELA_VERSE_AUDIO_HOST", "NURVELA_MIRROR_AUDIO_HOST", "NURVELA_WORD_AUDIO_HOST"})
        if (const char* v = std::getenv(h); v && *v && !isPlainHost(v))
            std::fprintf(stderr, "nurvela: %s ignore (host[:port] attendu)\n", h);

    // The profile outlives the page; both are deleted in that order at the end.
    auto* profile = new QWebEngineProfile(QStringLiteral("nurvela"));
    profile->setPersistentStoragePath(qpath(config.localDataDir / "webview"));
    profile->setCachePath(qpath(config.localDataDir / "webview-cache"));
    profile->setSpellCheckEnabled(false);
    auto* appHandler = new AppSchemeHandler(QByteArray::fromStdString(contentSecurityPolicy(config)), profile);
    auto* fileHandler = new LocalFileSchemeHandler({config.dataDir, config.localDataDir}, profile);
    profile->installUrlSchemeHandler(kAppScheme, appHandler);
    profile->installUrlSchemeHandler(kLocalFileScheme, fileHandler);
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile, askWhereToSave);

    auto* pool = new QThreadPool();
    pool->setMaxThreadCount(32);  // task bodies mostly wait on the network
    auto* dispatcher = new Dispatcher(config, desktopCursorPosition, serviceBodies(), pool);

    auto* window = new MainWindow(profile);
    setMainWindow(window);
    auto* keeper = new WindowStateKeeper(config.dataDir / kWindowStateFileName);
    auto* bridge = new CommandBridge(*dispatcher);
    auto* shell = new ShellWindow(window, keeper);
    auto* channel = new QWebChannel(window->page());
    channel->registerObject(QStringLiteral("nurvela"), bridge);
    channel->registerObject(QStringLiteral("shellWindow"), shell);
    window->page()->setWebChannel(channel);
    window->page()->scripts().insert(webChannelScript());
    auto* edges = new ResizeEdges(window);
    app.installEventFilter(edges);

    window->setOnClose([keeper, window] {
        keeper->saveOnExit(window);
        QCoreApplication::exit(0);
    });
    window->show();
    window->raise();
    window->activateWindow();
    window->setFocus(Qt::ActiveWindowFocusReason);
    window->load(QUrl(QStringLiteral("nurvela://app/index.html")));

    // Setup step: the window-state facility, then the tray.
    auto* tray = new Tray([keeper, window] {
        keeper->saveOnExit(window);
        QCoreApplication::exit(0);
    });
    setTrayPresent(tray->available());
    if (!tray->available())
        std::fprintf(stderr, "nurvela: pas de zone de notification; masquer la fenetre la reduira\n");
    QObject::connect(&app, &QCoreApplication::aboutToQuit, keeper, [keeper, window] { keeper->saveOnExit(window); });

    const int rc = app.exec();

    // Let the page save what it keeps before it goes.
    window->hide();
    if (auto* page = qobject_cast<AppPage*>(window->page())) page->unload(1500);

    delete tray;
    app.removeEventFilter(edges);
    delete edges;
    setMainWindow(nullptr);
    // The page goes before its profile so the storage is flushed cleanly.
    delete window;
    delete profile;
    delete shell;
    delete bridge;
    delete keeper;
    pool->clear();
    // A download still running must not keep the program from ending.
    if (!pool->waitForDone(2000)) {
        std::fflush(nullptr);
        std::_Exit(rc);
    }
    delete dispatcher;
    delete pool;
    return rc;
}
