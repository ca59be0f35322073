#pragma once
// The two URL schemes of the page: the app origin serving the embedded front
// end, and the local-file protocol serving files of the two data folders.
#include <QWebEngineUrlSchemeHandler>
#include <filesystem>
#include <vector>

namespace nurvela {

// Must run before QApplication exists.
void registerSchemes();

class AppSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    AppSchemeHandler(QByteArray policy, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QByteArray policy_;
};

class LocalFileSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    LocalFileSchemeHandler(std::vector<std::filesystem::path> roots, QObject* parent = nullptr);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    std::vector<std::filesystem::path> roots_;
};

// Content type for a served file, by its name.
QByteArray mimeTypeFor(const QString& fileName);

}  // namespace nurvela
