#pragma once
// A borderless window has no native frame to grab: pressing the left button
// within a few pixels of an edge hands the resize to the window system.
#include <QObject>
#include <QPointer>

namespace nurvela {

class MainWindow;

class ResizeEdges : public QObject {
    Q_OBJECT
public:
    ResizeEdges(MainWindow* window, QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& globalPos) const;
    QPointer<MainWindow> window_;
    bool overrideActive_ = false;
};

}  // namespace nurvela
