#include "window/kit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>

namespace window {

QFont kitFont(Face face, int pointSize, bool bold) {
    QString family;
    QString twin;
    switch (face) {
    case Face::Arial:
        family = QStringLiteral("Arial");
        twin = QStringLiteral("Liberation Sans");
        break;
    case Face::TimesNewRoman:
        family = QStringLiteral("Times New Roman");
        twin = QStringLiteral("Liberation Serif");
        break;
    case Face::CourierNew:
        family = QStringLiteral("Courier New");
        twin = QStringLiteral("Liberation Mono");
        break;
    }
    if (!QFontDatabase::hasFamily(family) && QFontDatabase::hasFamily(twin)) family = twin;
    QFont f(family, pointSize);
    f.setBold(bold);
    if (face == Face::CourierNew) f.setStyleHint(QFont::Monospace);
    return f;
}

QWidget* openWindow(const QString& name) {
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->isVisible() && w->objectName() == name) return w;
    return nullptr;
}

QSize desktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

void centre(QWidget* w) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    w->move(area.x() + (area.width() - w->width()) / 2,
            area.y() + (area.height() - w->height()) / 2);
}

void paintBackground(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

KitDialog::KitDialog(const QString& name, const QString& title, QSize size, bool systemMenu,
                     QWidget* parent)
    : QDialog(parent) {
    setObjectName(name);
    setWindowTitle(title);
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setFixedSize(size);
    setSizeGripEnabled(false);
    centre(this);
}

void KitDialog::reject() {
    if (m_escCloses) QDialog::reject();
}

} // namespace window
