#include "bridge.h"

#include <QMetaType>
#include <QPromise>
#include <memory>

#include "contentPolicy.h"

namespace nurvela {

void registerBridgeTypes() {
    // Qt registers the QFuture<T> to QFuture<void> conversion the channel
    // relies on; the types themselves must be known by name.
    qRegisterMetaType<QFuture<QString>>();
    qRegisterMetaType<QFuture<bool>>();
}

CommandBridge::CommandBridge(Dispatcher& dispatcher, QObject* parent) : QObject(parent), dispatcher_(dispatcher) {}

QVariantMap CommandBridge::audioHosts() const {
    // Only plain host[:port] values: the page composes https addresses from them.
    const Config& c = dispatcher_.config();
    auto plain = [](const std::string& h) { return isPlainHost(h) ? QString::fromStdString(h) : QString(); };
    return {{QStringLiteral("verse"), plain(c.verseAudioHost)},
            {QStringLiteral("altVerse"), plain(c.altVerseAudioHost)},
            {QStringLiteral("mirror"), plain(c.mirrorAudioHost)},
            {QStringLiteral("word"), plain(c.wordAudioHost)}};
}

QStringList CommandBridge::taskCommands() const {
    QStringList out;
    for (const auto& n : Dispatcher::taskCommandNames()) out << QString::fromStdString(n);
    return out;
}

QString CommandBridge::envelope(const CommandOutcome& o) {
    if (o.ok) return QStringLiteral("{\"ok\":true,\"value\":") + QString::fromStdString(o.text) + QLatin1Char('}');
    nlohmann::ordered_json e = nlohmann::ordered_json::object();
    e["ok"] = false;
    e["error"] = o.text;
    return QString::fromStdString(e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QString CommandBridge::call(const QString& command, const QString& argsJson) {
    const std::string name = command.toStdString();
    if (Dispatcher::styleOf(name) == RunStyle::Task)
        // A task must never hold the UI thread; the page uses `start` for these.
        return envelope({false, "Commande a lancer comme tache: '" + name + "'"});
    return envelope(dispatcher_.runNow(name, argsJson.toStdString()));
}

QFuture<QString> CommandBridge::start(const QString& command, const QString& argsJson) {
    auto answer = std::make_shared<QPromise<QString>>();
    QFuture<QString> future = answer->future();
    answer->start();
    // Answered on the worker that ran the task (or here, for inline commands).
    dispatcher_.dispatch(command.toStdString(), argsJson.toStdString(), [answer](const CommandOutcome& o) {
        answer->addResult(envelope(o));
        answer->finish();
    });
    return future;
}

}  // namespace nurvela
