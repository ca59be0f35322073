/*
 * Builds the tray icon with a three-action menu whose actions carry the ids "show", "hide" and
 * "quit" in their data; triggering an action routes its id through handleMenuItem. When the
 * platform has no tray, the constructor returns early and icon_ stays null, which is what
 * available() reports.
 */
#include "tray.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

#include "identity.h"
#include "mainWindow.h"

namespace nurvela {

Tray::Tray(std::function<void()> onQuit, QObject* parent) : QObject(parent), onQuit_(std::move(onQuit)) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    // The menu has no parent, so the destructor deletes it.
    menu_ = new QMenu();
    const std::pair<const char*, const char*> items[] = {
        {"show", "Afficher Nurvela"}, {"hide", "Masquer"}, {"quit", "Quitter"}};
    for (const auto& [id, text] : items) {
        QAction* a = menu_->addAction(QString::fromUtf8(text));
        a->setData(QString::fromLatin1(id));
        connect(a, &QAction::triggered, this, [this, a] { handleMenuItem(a->data().toString()); });
    }
    icon_ = new QSystemTrayIcon(this);
    icon_->setToolTip(QString::fromUtf8(identity::kTrayTooltip));
    // The icon is set only when the application has one.
    if (!QApplication::windowIcon().isNull()) icon_->setIcon(QApplication::windowIcon());
    icon_->setContextMenu(menu_);  // opened by the right button only
    connect(icon_, &QSystemTrayIcon::activated, this, [](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the platform's plain left click; double, middle and
        // context clicks are ignored.
        if (reason == QSystemTrayIcon::Trigger) showMainWindow();
    });
    icon_->show();
}

Tray::~Tray() { delete menu_; }

bool Tray::available() const { return icon_ != nullptr; }

void Tray::handleMenuItem(const QString& id) {
    if (id == QLatin1String("show"))
        showMainWindow();
    else if (id == QLatin1String("hide"))
        hideMainWindow();
    else if (id == QLatin1String("quit") && onQuit_)
        onQuit_();
}

}  // namespace nurvela
