// A bare Qt WebEngine window, the same web engine as the host's (Chromium 102
// in Qt 6.4), so the stage's browser tests and benchmark can run in it over
// the DevTools protocol. Usage: stage-webview <url> [width height]
#include <QApplication>
#include <QUrl>
#include <QWebEngineSettings>
#include <QWebEngineView>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  QWebEngineView view;
  const int width = argc > 3 ? QString::fromLocal8Bit(argv[2]).toInt() : 1280;
  const int height = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 800;
  view.resize(width, height);
  // Verses follow one another without a click each time, as in the host.
  view.settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
  view.load(QUrl(QString::fromLocal8Bit(argv[1])));
  view.show();
  return app.exec();
}
