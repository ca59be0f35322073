#pragma once
// The study record's durable copy in the data folder, published over the web
// channel as "recordMirror": the page hands over each record it saves
// (answered once the copy is on disk), and at start its own stored text (""
// when it has none) to learn which record to load ("" keeps its own).
#include <QFuture>
#include <QObject>
#include <QString>

namespace nurvela {

class RecordMirrorWriter;

class RecordChannel : public QObject {
    Q_OBJECT
public:
    explicit RecordChannel(RecordMirrorWriter& records, QObject* parent = nullptr);

public slots:
    QFuture<bool> saveRecord(const QString& text);
    QString recordAtStart(const QString& pageText);

private:
    RecordMirrorWriter& records_;
};

}  // namespace nurvela
