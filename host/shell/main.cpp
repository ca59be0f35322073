// Program entry: builds the application (schemes, profile, window, bridge),
// runs the setup step (window-state facility, tray) and the event loop.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWebChannel>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "bridge.h"
#include "composition.h"
#include "config.h"
#include "contentPolicy.h"
#include "cursorPosition.h"
#include "dispatch.h"
#include "engineFlags.h"
#include "files/tempSweep.h"
#include "localFileScope.h"
#include "identity.h"
#include "mainWindow.h"
#include "platform/environment.h"
#include "programLog.h"
#include "qtPath.h"
#include "recordMirror.h"
#include "resizeEdges.h"
#include "schemes.h"
#include "recordChannel.h"
#include "shellWindow.h"
#include "singleInstance.h"
#include "startWatch.h"
#include "tray.h"
#include "windowStateKeeper.h"

using namespace nurvela;

namespace {

#ifndef _WIN32
int gSignalPipe[2] = {-1, -1};
int gDeadlinePipe[2] = {-1, -1};
void onTerminationSignal(int) {
    const char b = 1;
    [[maybe_unused]] auto n = ::write(gSignalPipe[1], &b, 1);
    [[maybe_unused]] auto m = ::write(gDeadlinePipe[1], &b, 1);
}
// Should the UI thread be stuck (a web engine that never came up), the
// signal still ends the program, a little later.
void endAfterTerminationDeadline() {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gDeadlinePipe) != 0) return;
    std::thread([] {
        char b;
        while (::read(gDeadlinePipe[0], &b, 1) < 0 && errno == EINTR) {
        }
        std::this_thread::sleep_for(std::chrono::seconds(10));
        std::fprintf(stderr, "nurvela: arret force, le programme ne repondait plus\n");
        std::fflush(stderr);
        std::_Exit(1);
    }).detach();
}
// SIGTERM and SIGINT end the program the same orderly way as "Quitter", so
// the page's storage and the window-state file are written.
void quitOnTerminationSignals(QObject* owner) {
    endAfterTerminationDeadline();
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

QString qpath(const std::filesystem::path& p) { return toQString(p); }

// Chromium as root needs its sandbox off; without it the engine refuses to start.
void disableWebSandboxForRoot() {
#ifndef _WIN32
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) return;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    std::fprintf(stderr, "nurvela: lance en tant que root, bac a sable du moteur web desactive\n");
#endif
}

// The engine reads its switches from the environment when it first starts.
void setEngineFlags(int argc, char** argv) {
    const std::vector<std::string> args(argv, argv + argc);
    const std::string flags = engineFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").toStdString(), args);
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", QByteArray::fromStdString(flags));
}

// How the window composes the page, decided before Qt starts. Where GL
// would draw on the CPU anyway (no GPU, or Mesa told to), the page is drawn
// and composed in software, and on X11 Qt is also told to offer no GL at all:
// without that the web engine would still make a GL context at start
// (loading the GL driver, with a software driver about 0.1 s and 35 MiB).
// Elsewhere Qt keeps its default (Direct3D 11 on Windows); on Linux with a
// GPU, GL is asked for its renderer once Qt runs. QT_QUICK_BACKEND overrides.
Composition chooseComposition() {
    CompositionInputs in;
    in.backendAsked = qEnvironmentVariableIsSet("QT_QUICK_BACKEND");
#if defined(Q_OS_LINUX)
    in.onLinux = true;
    in.libglAlwaysSoftware = qEnvironmentVariable("LIBGL_ALWAYS_SOFTWARE").toStdString();
    in.galliumDriver = qEnvironmentVariable("GALLIUM_DRIVER").toStdString();
    // Tests point this at a folder of their own to take the GPU path.
    const QString dri = qEnvironmentVariable("NURVELA_DRI_DIR", QStringLiteral("/dev/dri"));
    if (!in.backendAsked) in.gpuRenderNode = hasGpuRenderNode(dri.toStdString());
#endif
    const Composition c = compositionAtStart(in);
    if (c == Composition::Software) {
        qputenv("QT_QUICK_BACKEND", "software");
#if defined(Q_OS_LINUX)
        if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION")) qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif
    }
    return c;
}

// A GPU seemed present: the GL context Qt would compose with says who draws.
// A renderer on the CPU (or no context at all) means software composition.
void probeGlRenderer() {
    QString renderer;
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext context;
    if (context.create() && context.makeCurrent(&surface)) {
        renderer = QString::fromLatin1(reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER)));
        context.doneCurrent();
    }
    if (isSoftwareRenderer(renderer.toStdString())) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        std::fprintf(stderr, "nurvela: rendu GL sur le processeur (%s), composition logicielle\n",
                     renderer.isEmpty() ? "aucun contexte GL" : qPrintable(renderer));
    }
}

[[noreturn]] void engineFailed(const char* why) {
    program_log::write(std::string("le moteur web n'a pas pu demarrer (") + why + ")");
    std::fprintf(stderr, "nurvela: le moteur web n'a pas pu demarrer (%s)\n", why);
    std::fflush(stderr);
    std::_Exit(2);
}

// The page must come up within a limit, even when the web engine holds the UI
// thread; the engine may also end the process itself while starting.
constexpr auto kStartLimit = std::chrono::seconds(60);
std::atomic<const StartWatch*> gStartWatch{nullptr};

void failOnExitBeforeStart() {
    std::atexit([] {
        const StartWatch* watch = gStartWatch.load();
        if (watch && !watch->isStarted()) engineFailed("arret pendant le demarrage");
    });
}

[[noreturn]] void fatal(const QString& what) {
    program_log::write("La construction de l'application a echoue: " + what.toStdString());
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

// Files the page offers for download (backups) go where the user says, from
// the documents folder; the page hears how each one ended.
void askWhereToSave(QWebEngineDownloadRequest* download, ShellWindow* shell) {
    const QString name = download->suggestedFileName();
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString target = QFileDialog::getSaveFileName(mainWindow(), QString(), QDir(dir).filePath(name));
    if (target.isEmpty()) {
        download->cancel();
        emit shell->downloadFinished(name, QStringLiteral("cancelled"));
        return;
    }
    QObject::connect(download, &QWebEngineDownloadRequest::isFinishedChanged, shell, [download, shell, name] {
        if (!download->isFinished()) return;
        const auto state = download->state();
        emit shell->downloadFinished(name, state == QWebEngineDownloadRequest::DownloadCompleted ? QStringLiteral("completed")
                                           : state == QWebEngineDownloadRequest::DownloadCancelled
                                               ? QStringLiteral("cancelled")
                                               : QStringLiteral("interrupted"));
    });
    const QFileInfo info(target);
    download->setDownloadDirectory(info.absolutePath());
    download->setDownloadFileName(info.fileName());
    download->accept();
}

// Qt's own dialogs (the save dialog) speak French like the rest of the program.
void loadQtFrench(QApplication& app) {
    auto* french = new QTranslator(&app);
    if (french->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(french);
    else
        std::fprintf(stderr, "nurvela: traductions de Qt introuvables, ses dialogues resteront en anglais\n");
}

// What main builds, declared in the order it comes down at the end in reverse:
// the tray and the window first, the page before its profile (so the storage
// is flushed cleanly), the record writer after the page (it writes what the
// page handed over last), the workers last.
struct Host {
    int exitCode = 0;
    std::unique_ptr<QThreadPool> pool;
    std::unique_ptr<Dispatcher> dispatcher;
    // No task may still run when the dispatcher goes; a download still
    // running must not keep the program from ending.
    struct PoolDrain {
        Host& host;
        ~PoolDrain() {
            if (!host.pool) return;
            host.pool->clear();
            if (!host.pool->waitForDone(2000)) {
                std::fflush(nullptr);
                std::_Exit(host.exitCode);
            }
        }
    } drain{*this};
    std::unique_ptr<RecordMirror> mirror;
    std::unique_ptr<RecordMirrorWriter> recordWriter;
    std::unique_ptr<WindowStateKeeper> keeper;
    std::unique_ptr<CommandBridge> bridge;
    std::unique_ptr<RecordChannel> records;
    std::unique_ptr<ShellWindow> shell;
    std::unique_ptr<QWebEngineProfile> profile;
    std::unique_ptr<StartWatch> startWatch;
    struct ReleaseWindow {
        void operator()(MainWindow* w) const {
            setMainWindow(nullptr);
            delete w;
        }
    };
    std::unique_ptr<MainWindow, ReleaseWindow> window;
    struct ReleaseFilter {
        void operator()(ResizeEdges* e) const {
            QCoreApplication::instance()->removeEventFilter(e);
            delete e;
        }
    };
    std::unique_ptr<ResizeEdges, ReleaseFilter> edges;
    std::unique_ptr<Tray> tray;

    Host() = default;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;
    ~Host() { gStartWatch = nullptr; }
};

}  // namespace

int main(int argc, char** argv) {
    disableWebSandboxForRoot();
    setEngineFlags(argc, argv);
    const Composition composition = chooseComposition();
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
    loadQtFrench(app);
    // The window's close ends the program explicitly; the tray never keeps it alive.
    QApplication::setQuitOnLastWindowClosed(false);
#ifndef _WIN32
    quitOnTerminationSignals(&app);
#endif
    if (composition == Composition::Probe) probeGlRenderer();

    const Config config = loadConfig();
    for (const auto& dir : {config.dataDir, config.localDataDir})
        if (!QDir().mkpath(qpath(dir))) fatal(QStringLiteral("dossier inaccessible: ") + qpath(dir));
    // One program per data folder: the web storage and every file here
    // belong to a single process.
    auto* instance = new SingleInstance(config.dataDir, &app);
    switch (instance->claim(15000)) {
    case SingleInstance::Start::First:
        // The folder is this program's: its log starts here (the previous
        // run's kept as nurvela.log.1), with what configuration reported.
        program_log::start(config.dataDir);
        break;
    case SingleInstance::Start::AnotherShown:
        std::fprintf(stderr, "nurvela: deja lance pour ce dossier, fenetre existante affichee\n");
        return 0;
    case SingleInstance::Start::AnotherSilent:
        program_log::attach(config.dataDir);
        fatal(QStringLiteral("une autre instance utilise ce dossier et ne repond pas"));
    }
    if (!instance->listen(showMainWindow))
        logToStderr("canal local indisponible, un second lancement ne trouvera pas cette fenetre");

    Host host;
    host.startWatch = std::make_unique<StartWatch>(kStartLimit, [] { engineFailed("la page ne s'est pas chargee"); });
    gStartWatch = host.startWatch.get();
    failOnExitBeforeStart();
    StartWatch& startWatch = *host.startWatch;

    host.mirror = std::make_unique<RecordMirror>(config.dataDir);
    host.mirror->open();
    host.recordWriter = std::make_unique<RecordMirrorWriter>(*host.mirror);
    RecordMirrorWriter* recordWriter = host.recordWriter.get();

    for (const char* h : {"NURVELA_VERSE_AUDIO_HOST", "NURVELA_MIRROR_AUDIO_HOST", "NURVELA_WORD_AUDIO_HOST"})
        if (const auto v = platform::environmentVariable(h); v && !isPlainHost(*v))
            logToStderr(std::string(h) + " ignore (host[:port] attendu)");

    // The profile outlives the page (Host).
    host.profile = std::make_unique<QWebEngineProfile>(QStringLiteral("nurvela"));
    QWebEngineProfile* profile = host.profile.get();
    profile->setPersistentStoragePath(qpath(config.localDataDir / "webview"));
    profile->setCachePath(qpath(config.localDataDir / "webview-cache"));
    profile->setSpellCheckEnabled(false);
    auto* appHandler = new AppSchemeHandler(QByteArray::fromStdString(contentSecurityPolicy(config)), profile);
    auto* fileHandler = new LocalFileSchemeHandler({config.dataDir, config.localDataDir}, profile);
    profile->installUrlSchemeHandler(kAppScheme, appHandler);
    profile->installUrlSchemeHandler(kLocalFileScheme, fileHandler);

    host.pool = std::make_unique<QThreadPool>();
    QThreadPool* pool = host.pool.get();
    pool->setMaxThreadCount(32);  // task bodies mostly wait on the network
    host.dispatcher = std::make_unique<Dispatcher>(config, desktopCursorPosition, serviceBodies(),
                                                   [pool](std::function<void()> task) { pool->start(std::move(task)); });
    // Temporary files a crash left behind, removed off the UI thread.
    pool->start([dataDir = config.dataDir] { files::sweepStrayTemporaryFiles(dataDir); });

    host.window.reset(new MainWindow(profile));
    MainWindow* window = host.window.get();
    setMainWindow(window);
    // A render process that cannot be launched, or a page that fails to load,
    // leaves an empty window: end with a message instead.
    QObject::connect(window->page(), &QWebEnginePage::loadFinished, window, [window, &startWatch](bool ok) {
        if (ok && window->page()->url().scheme() == QLatin1String(kAppScheme)) startWatch.started();
        else if (!ok && !startWatch.isStarted()) engineFailed("la page n'a pas pu etre chargee");
    });
    QObject::connect(window->page(), &QWebEnginePage::renderProcessTerminated, window,
                     [&startWatch](QWebEnginePage::RenderProcessTerminationStatus, int) {
                         if (!startWatch.isStarted()) engineFailed("processus de rendu arrete");
                     });
    host.keeper = std::make_unique<WindowStateKeeper>(config.dataDir / kWindowStateFileName);
    WindowStateKeeper* keeper = host.keeper.get();
    host.bridge = std::make_unique<CommandBridge>(*host.dispatcher);
    host.records = std::make_unique<RecordChannel>(*recordWriter);
    host.shell = std::make_unique<ShellWindow>(window, keeper);
    ShellWindow* shell = host.shell.get();
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, shell,
                     [shell](QWebEngineDownloadRequest* download) { askWhereToSave(download, shell); });
    auto* channel = new QWebChannel(window->page());
    channel->registerObject(QStringLiteral("nurvela"), host.bridge.get());
    channel->registerObject(QStringLiteral("shellWindow"), shell);
    channel->registerObject(QStringLiteral("recordMirror"), host.records.get());
    window->page()->setWebChannel(channel);
    window->page()->scripts().insert(webChannelScript());
    host.edges.reset(new ResizeEdges(window));
    app.installEventFilter(host.edges.get());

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
    host.tray = std::make_unique<Tray>([keeper, window] {
        keeper->saveOnExit(window);
        QCoreApplication::exit(0);
    });
    setTrayPresent(host.tray->available());
    if (!host.tray->available()) logToStderr("pas de zone de notification; masquer la fenetre la reduira");
    QObject::connect(&app, &QCoreApplication::aboutToQuit, keeper, [keeper, window] { keeper->saveOnExit(window); });

    host.exitCode = app.exec();
    startWatch.started();  // an orderly end, however early

    // Let the page save what it keeps before it goes.
    window->hide();
    if (auto* page = qobject_cast<AppPage*>(window->page())) page->unload(1500);
    return host.exitCode;  // Host comes down in its members' order
}
