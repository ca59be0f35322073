#pragma once
// The page's side of the command surface, published over the web channel as
// "nurvela": `call` answers inline commands from the slot itself, `start`
// returns a future for task commands. Both answer an envelope
// {"ok":true,"value":...} or {"ok":false,"error":"..."} as JSON text, so the
// value keeps its member order and a failure keeps its one text.
#include <QFuture>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "dispatch.h"

namespace nurvela {

class CommandBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantMap audioHosts READ audioHosts CONSTANT)
    Q_PROPERTY(QStringList taskCommands READ taskCommands CONSTANT)
public:
    CommandBridge(Dispatcher& dispatcher, QObject* parent = nullptr);

    QVariantMap audioHosts() const;
    QStringList taskCommands() const;

    static QString envelope(const CommandOutcome& outcome);

public slots:
    QString call(const QString& command, const QString& argsJson);
    QFuture<QString> start(const QString& command, const QString& argsJson);

private:
    Dispatcher& dispatcher_;
};

// Lets the web channel hand QFuture answers (commands, record saves) to the page.
void registerBridgeTypes();

}  // namespace nurvela
