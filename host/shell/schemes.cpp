/*
 * Registers two custom URL schemes and serves requests on them. AppSchemeHandler answers the front
 * end from resources under ":/dist" and injects the content policy into index.html.
 * LocalFileSchemeHandler answers only files that resolve inside its roots. Each handler accepts
 * GET on its own host alone. Both hand the web engine a QIODevice through replyWith, which ties
 * the device's deletion to the end of the job.
 */
#include "schemes.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "contentPolicy.h"
#include "localFileScope.h"
#include "qtPath.h"

namespace nurvela {

void registerSchemes() {
    // A secure scheme with a host gives the page a stable tuple origin: its
    // storage persists and it counts as a secure context.
    QWebEngineUrlScheme app(kAppScheme);
    app.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    app.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(app);

    // The local-file scheme gets the same host syntax and flags as the app scheme.
    QWebEngineUrlScheme local(kLocalFileScheme);
    local.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    local.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(local);
}

QByteArray mimeTypeFor(const QString& fileName) {
    // The page's own files get fixed types; module scripts need a JavaScript type.
    static const std::pair<const char*, const char*> known[] = {
        {".html", "text/html"},          {".js", "text/javascript"},   {".mjs", "text/javascript"},
        {".css", "text/css"},            {".json", "application/json"}, {".webmanifest", "application/manifest+json"},
        {".ttf", "font/ttf"},            {".woff2", "font/woff2"},      {".woff", "font/woff"},
        {".png", "image/png"},           {".svg", "image/svg+xml"},     {".ico", "image/x-icon"},
        {".txt", "text/plain"},          {".mp3", "audio/mpeg"},        {".wav", "audio/wav"},
        {".ogg", "audio/ogg"},           {".xml", "application/xml"},   {".webp", "image/webp"},
    };
    const QString lower = fileName.toLower();
    // The fixed table is searched in order by suffix on the lowercased name before the MIME
    // database is consulted; e.g. "App.MJS" becomes "app.mjs", matches ".mjs" and gives
    // text/javascript.
    for (const auto& [ext, type] : known)
        if (lower.endsWith(QLatin1String(ext))) return type;
    // MatchExtension judges by the name alone, never the content; a name it cannot place falls to
    // application/octet-stream.
    const QString guessed = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).name();
    return guessed.isEmpty() ? QByteArray("application/octet-stream") : guessed.toLatin1();
}

namespace {
void replyWith(QWebEngineUrlRequestJob* job, const QByteArray& type, QIODevice* device) {
    // The device must outlive the transfer; the job's end is the last use.
    QObject::connect(job, &QObject::destroyed, device, &QObject::deleteLater);
    job->reply(type, device);
}
}  // namespace

AppSchemeHandler::AppSchemeHandler(QByteArray policy, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), policy_(std::move(policy)) {}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    // Any other method or host is refused.
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(kAppHost)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QString path = url.path();
    // The bare origin and "/" both serve index.html.
    if (path.isEmpty() || path == QLatin1String("/")) path = QStringLiteral("/index.html");
    // A path with any ".." segment is refused before the resource lookup; e.g. "/a/../b" splits
    // into "", "a", "..", "b".
    if (path.split(u'/').contains(QStringLiteral(".."))) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The file is heap-allocated because the job reads it after this returns; on an open failure
    // it is deleted here, since replyWith has not yet taken it.
    auto* file = new QFile(QStringLiteral(":/dist") + path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // Only index.html is rewritten: it is read whole, the policy meta is added by withPolicyMeta,
    // the file is deleted at once, and the result is served from an in-memory buffer as text/html.
    if (path == QLatin1String("/index.html")) {
        const std::string html = withPolicyMeta(file->readAll().toStdString(), policy_.toStdString());
        delete file;
        auto* buffer = new QBuffer();
        buffer->setData(QByteArray::fromStdString(html));
        buffer->open(QIODevice::ReadOnly);
        replyWith(job, "text/html", buffer);
        return;
    }
    replyWith(job, mimeTypeFor(path), file);
}

LocalFileSchemeHandler::LocalFileSchemeHandler(std::vector<std::filesystem::path> roots, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), roots_(std::move(roots)) {}

void LocalFileSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    if (job->requestMethod() != "GET" || url.host() != QLatin1String(kLocalFileHost)) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The fully encoded path is decoded by localPathFromUrlPath and then resolved against roots_;
    // a failed resolution is refused rather than reported as not found.
    const std::string requested = localPathFromUrlPath(url.path(QUrl::FullyEncoded).toStdString());
    const auto resolved = resolveInScope(pathFromUtf8(requested), roots_);
    if (!resolved) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // A seekable file lets the web engine answer byte ranges (audio seeking).
    auto* file = new QFile(toQString(*resolved));
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The type is taken from the resolved file name, not from the URL.
    replyWith(job, mimeTypeFor(file->fileName()), file);
}

}  // namespace nurvela
