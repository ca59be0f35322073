/*
 * Keeps one program running per data folder and user. claim takes the folder's file lock, or, when
 * another program holds it, connects to that program's local socket, sends one "show" line and
 * waits for "ok". The running side calls listen, which serves that exchange and calls onShow. Both
 * sides derive the socket name from serverName, so they meet only when the user and the folder
 * match.
 */
#include "singleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "qtPath.h"

namespace nurvela {
namespace {

// Separates users sharing a machine: domain and user name on Windows, the numeric user id
// elsewhere.
QString userKey() {
#ifdef _WIN32
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME");
#else
    return QString::number(::getuid());
#endif
}

// The longest line accepted in either direction; "show\n" and "ok\n" fit well within it.
constexpr qint64 kMaxLine = 64;

}  // namespace

SingleInstance::SingleInstance(const std::filesystem::path& dataDir, QObject* parent)
    : QObject(parent), dataDir_(dataDir), name_(serverName(dataDir)) {}

QString SingleInstance::serverName(const std::filesystem::path& dataDir) {
    std::error_code ec;
    // weakly_canonical folds different spellings of one folder into one name; if it fails, the
    // path is used as given.
    auto canonical = std::filesystem::weakly_canonical(dataDir, ec);
    if (ec) canonical = dataDir;
    const QByteArray key = (userKey() + QLatin1Char('\n') + toQString(canonical)).toUtf8();
    // The first 32 hex digits of the SHA-256 keep the name at a fixed length whatever the path.
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    return QStringLiteral("nurvela-") + QString::fromLatin1(hash);
}

SingleInstance::Start SingleInstance::claim(int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        if (!lock_.acquire(dataDir_ / kLockFileName, false)) return Start::First;
        if (askToShow()) return Start::AnotherShown;
        // The other program may still be starting (lock taken, not yet
        // listening), or ending (lock about to be free).
        if (deadline.hasExpired()) return Start::AnotherSilent;
        // A 100 ms pause between tries, so with waitMs 2000 there are at most about twenty rounds
        // when each attempt fails fast.
        QThread::msleep(100);
    }
}

bool SingleInstance::askToShow() {
    QLocalSocket socket;
    socket.connectToServer(name_);
    if (!socket.waitForConnected(1000)) return false;
    socket.write(QByteArray(kShowMessage) + '\n');
    if (!socket.waitForBytesWritten(1000)) return false;
    // The answer tells it was taken; the running side closes right after.
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(3000)) return false;
    }
    return socket.readLine(kMaxLine).trimmed() == "ok";
}

bool SingleInstance::listen(std::function<void()> onShow) {
    server_ = std::make_unique<QLocalServer>();
    // UserAccessOption limits the socket to the current user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours: a socket left by a killed run is stale.
    QLocalServer::removeServer(name_);
    if (!server_->listen(name_)) return false;
    connect(server_.get(), &QLocalServer::newConnection, this, [this, onShow] {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // A connection that has not finished within three seconds is aborted, so a silent
            // client cannot hold a socket open.
            QTimer::singleShot(3000, socket, [socket] { socket->abort(); });
            connect(socket, &QLocalSocket::readyRead, socket, [socket, onShow] {
                if (!socket->canReadLine()) {
                    // Without a newline, more than kMaxLine buffered bytes can never form a valid
                    // request, so the connection is dropped.
                    if (socket->bytesAvailable() > kMaxLine) socket->abort();
                    return;
                }
                // Reading up to kMaxLine + 1 bytes and requiring the exact line with nothing after
                // it rejects longer lines and trailing data; e.g. "show\nshow\n" leaves bytes
                // behind and is aborted.
                const QByteArray line = socket->readLine(kMaxLine + 1);
                if (line != QByteArray(kShowMessage) + '\n' || socket->bytesAvailable() > 0) {
                    socket->abort();
                    return;
                }
                // The reply is flushed before onShow runs, so the asking side can end its wait.
                socket->write("ok\n");
                socket->flush();
                socket->disconnectFromServer();
                onShow();
            });
        }
    });
    return true;
}

}  // namespace nurvela
