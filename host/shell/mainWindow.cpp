#include "mainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QEventLoop>
#include <QTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWindow>

#include "clickThrough.h"
#include "windowCover.h"
#include "contentPolicy.h"
#include "identity.h"

namespace nurvela {
namespace {
QPointer<MainWindow> gMain;
bool gTray = false;
}  // namespace

MainWindow* mainWindow() { return gMain.data(); }
void setMainWindow(MainWindow* window) { gMain = window; }
bool trayPresent() { return gTray; }
void setTrayPresent(bool present) { gTray = present; }

namespace {
QString appPrefix() { return QString::fromLatin1(kAppScheme) + QStringLiteral("://") + QLatin1String(kAppHost) + u'/'; }
bool isAppUrl(const QUrl& url) {
    return url.scheme() == QLatin1String(kAppScheme) && url.host() == QLatin1String(kAppHost);
}

// The web engine lets some main-frame navigations (about:blank among them)
// commit without asking acceptNavigationRequest; the page's navigate event
// sees them all first, so they are cancelled there.
QWebEngineScript navigationGuard() {
    QWebEngineScript s;
    s.setName(QStringLiteral("navigation-guard"));
    // A file the page made itself (a backup) may leave as a download: the
    // host then asks the user where to save it. Never as a page.
    s.setSourceCode(QStringLiteral("if (typeof navigation === 'object') navigation.addEventListener('navigate', (e) => {"
                                   " const to = e.destination.url;"
                                   " if (e.downloadRequest !== null && to.startsWith('blob:%1')) return;"
                                   " if (!to.startsWith('%1')) e.preventDefault(); });")
                        .arg(appPrefix()));
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::ApplicationWorld);
    s.setRunsOnSubFrames(false);
    return s;
}
}  // namespace

AppPage::AppPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    scripts().insert(navigationGuard());
    // Should a navigation away commit all the same, the page comes back.
    connect(this, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (leaving_ || url.isEmpty() || isAppUrl(url)) return;
        QTimer::singleShot(0, this, [this] {
            if (!leaving_ && !isAppUrl(this->url())) load(QUrl(appPrefix() + QStringLiteral("index.html")));
        });
    });
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl& origin, QWebEnginePage::Feature feature) {
                setFeaturePermission(origin, feature, QWebEnginePage::PermissionDeniedByUser);
            });
}

void AppPage::unload(int limitMs) {
    leaving_ = true;
    QEventLoop loop;
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    connect(this, &QWebEnginePage::loadFinished, &loop, &QEventLoop::quit);
    load(QUrl(QStringLiteral("about:blank")));
    loop.exec();
}

bool AppPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (isAppUrl(url)) return true;
    if (leaving_ && isMainFrame && url == QUrl(QStringLiteral("about:blank"))) return true;
    // Empty frames the page may create for itself.
    if (!isMainFrame && url.scheme() == QLatin1String("about")) return true;
    return false;
}

QWebEnginePage* AppPage::createWindow(WebWindowType) { return nullptr; }

namespace {
// Ctrl+wheel would zoom the whole page (the web engine does so for every
// wheel event the page leaves uncancelled); the page lays itself out for 100 %.
// Cancelling at the window during capture keeps the zoom off and still lets
// the page's own handlers see every event. An isolated world keeps this out
// of the page's globals.
QWebEngineScript pageZoomGuard() {
    QWebEngineScript s;
    s.setName(QStringLiteral("page-zoom-guard"));
    s.setSourceCode(QStringLiteral(
        "window.addEventListener('wheel', (e) => { if (e.ctrlKey) e.preventDefault(); },"
        " { capture: true, passive: false });"));
    s.setInjectionPoint(QWebEngineScript::DocumentCreation);
    s.setWorldId(QWebEngineScript::ApplicationWorld);
    s.setRunsOnSubFrames(true);
    return s;
}
}  // namespace

MainWindow::MainWindow(QWebEngineProfile* profile, QWidget* parent) : QWebEngineView(parent) {
    setWindowTitle(QString::fromUtf8(identity::kWindowTitle));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAcceptDrops(true);

    auto* page = new AppPage(profile, this);
    page->setBackgroundColor(Qt::transparent);
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, true);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Wheel and key scrolls glide like the page's own smooth scrolls, unless
    // the user asks for reduced motion: the page's media query says so, read
    // again at each load.
    s->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled, true);
    connect(page, &QWebEnginePage::loadFinished, page, [page](bool ok) {
        if (!ok) return;
        page->runJavaScript(QStringLiteral("matchMedia('(prefers-reduced-motion: reduce)').matches"),
                            QWebEngineScript::ApplicationWorld, [guard = QPointer<QWebEnginePage>(page)](const QVariant& reduce) {
                                if (guard)
                                    guard->settings()->setAttribute(QWebEngineSettings::ScrollAnimatorEnabled,
                                                                    !reduce.toBool());
                            });
    });
    page->scripts().insert(pageZoomGuard());
    setPage(page);

    requestedMinimum_ = QSize(identity::kMinWidth, identity::kMinHeight);
    setMinimumSize(requestedMinimum_);
    resize(identity::kWindowWidth, identity::kWindowHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - identity::kWindowWidth) / 2,
             area.y() + (area.height() - identity::kWindowHeight) / 2);
    }
    // Nothing tells a window it has been covered: asked now and then, a few
    // round trips to the window system.
    coverCheck_ = new QTimer(this);
    coverCheck_->setInterval(2000);
    connect(coverCheck_, &QTimer::timeout, this, &MainWindow::updatePageVisibility);
}

void MainWindow::showEvent(QShowEvent* event) {
    if (!watchingExposure_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
        watchingExposure_ = true;
    }
    QWebEngineView::showEvent(event);
}

// A window that cannot be seen (not exposed, minimised, wholly covered) shows
// nothing: the page is told it is hidden, so its endless animations and timers
// rest. Hiding the view does so already.
void MainWindow::updatePageVisibility() {
    const bool shown = isVisible() && !isMinimized() && windowHandle() && windowHandle()->isExposed();
    if (shown && !coverCheck_->isActive()) coverCheck_->start();
    if (!shown) coverCheck_->stop();
    const bool visible = shown && !windowFullyCovered(*this);
    if (page() && page()->isVisible() != visible) page()->setVisible(visible);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle()) updatePageVisibility();
    return QWebEngineView::eventFilter(watched, event);
}

void MainWindow::setNativeFlag(Qt::WindowType flag, bool on) {
    Qt::WindowFlags flags = windowFlags();
    flags.setFlag(flag, on);
    if (QWindow* w = windowHandle()) w->setFlag(flag, on);
    // Keep the widget's view of its flags in step without touching the window.
    overrideWindowFlags(flags);
}

void MainWindow::setAlwaysOnTop(bool on) { setNativeFlag(Qt::WindowStaysOnTopHint, on); }

void MainWindow::setClickThrough(bool on) {
    clickThrough_ = on;
    setPointerPassThrough(this, on);
}

void MainWindow::setResizable(bool on) {
    resizable_ = on;
    if (on) {
        setMinimumSize(requestedMinimum_);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        setFixedSize(size());
    }
}

void MainWindow::setRequestedMinimumSize(QSize size) {
    requestedMinimum_ = size;
    if (resizable_) setMinimumSize(size);
}

double MainWindow::scaleFactor() const {
    if (const QWindow* w = windowHandle()) return w->devicePixelRatio();
    return devicePixelRatioF();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (onClose_) onClose_();
    event->accept();
}

void showMainWindow() {
    MainWindow* w = mainWindow();
    if (!w) return;
    w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->setAlwaysOnTop(true);
    w->raise();
    w->activateWindow();
    // When the window system kept the window focused while it was hidden, no
    // focus event comes back and Qt leaves it inactive: the page would get no
    // keys. Align Qt with the window system, then focus the page.
    if (QGuiApplication::focusWindow() == w->windowHandle() && QApplication::activeWindow() != w)
        QApplication::setActiveWindow(w);
    // A widget that kept Qt's focus through a minimise gets no new focus
    // event, and the web engine only refocuses the page on one.
    if (QWidget* page = w->focusProxy(); page && page->hasFocus()) page->clearFocus();
    w->setFocus(Qt::ActiveWindowFocusReason);
}

void hideMainWindow() {
    if (MainWindow* w = mainWindow()) w->hide();
}

}  // namespace nurvela
