#include "recordChannel.h"

#include <QPromise>
#include <memory>
#include <optional>
#include <string>

#include "recordMirror.h"

namespace nurvela {

RecordChannel::RecordChannel(RecordMirrorWriter& records, QObject* parent)
    : QObject(parent), records_(records) {}

QFuture<bool> RecordChannel::saveRecord(const QString& text) {
    // Each UTF-16 unit is at least one byte: a longer text is refused unconverted.
    if (text.isEmpty() || static_cast<std::size_t>(text.size()) > kMaxRecordBytes)
        return QtFuture::makeReadyFuture(false);
    auto written = std::make_shared<QPromise<bool>>();
    QFuture<bool> future = written->future();
    written->start();
    // Answered on the mirror's writer thread once the text is on disk.
    records_.post(text.toStdString(), [written](bool ok) {
        written->addResult(ok);
        written->finish();
    });
    return future;
}

QString RecordChannel::recordAtStart(const QString& pageText) {
    if (static_cast<std::size_t>(pageText.size()) > kMaxRecordBytes) return {};
    std::optional<std::string> own;
    if (!pageText.isEmpty()) own = pageText.toStdString();
    return QString::fromStdString(records_.atStart(own));
}

}  // namespace nurvela
