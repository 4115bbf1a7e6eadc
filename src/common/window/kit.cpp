/*
 * Helpers shared by the windows: a font with a fallback face, finding and running named modal
 * windows, placing and painting them, a fixed-size dialog, and readers for values typed as text.
 * runWindow refuses a dialog without an object name, so a window must be named before it is run.
 * KitDialog sets that name in its constructor. openWindow and alreadyOpen then find the window by
 * that name while it is visible. The read functions ignore surrounding spaces and letter case, and
 * give an empty optional or an invalid date for text they cannot read.
 */
#include "common/window/kit.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <stdexcept>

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
    // The twin replaces the face only when the face is missing and the twin is installed; with
    // neither, the face's name stays and Qt picks its own substitute.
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

int runWindow(QDialog& window) {
    if (window.objectName().isEmpty())
        throw std::logic_error("a window without a name: " + window.windowTitle().toStdString());
    // Application modality is set before exec, which blocks until the dialog closes and returns
    // its result.
    window.setWindowModality(Qt::ApplicationModal);
    return window.exec();
}

bool alreadyOpen(core::Ui& ui, const QString& name) {
    if (!openWindow(name)) return false;
    ui.infoBox(QStringLiteral("Ya se encuentra abierta la aplicación"));
    return true;
}

QSize desktopSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the work area is taken as 1024x768.
    return screen ? screen->availableGeometry().size() : QSize(1024, 768);
}

void centre(QWidget* w) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // Uses the widget's current size, so that size must be set first: an 800 px wide window on a
    // 1920 px area starting at x 0 goes to x 560.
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
    // CustomizeWindowHint with only the title hint leaves the title bar without buttons; the
    // system menu hint adds the menu and the close button.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (systemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setFixedSize(size);
    setSizeGripEnabled(false);
    centre(this);
}

void KitDialog::reject() {
    // Esc and the title-bar close both end here, so when Esc is not allowed the dialog simply
    // stays open.
    if (m_escCloses) QDialog::reject();
}

std::optional<bool> readBool(const QString& value) {
    const QString t = value.trimmed().toLower();
    if (t == QLatin1String("s") || t == QLatin1String("si") || t == QLatin1String("sí") ||
        t == QLatin1String("1") || t == QLatin1String("x") || t == QLatin1String("true"))
        return true;
    // Empty text reads as false; any text not listed gives nothing.
    if (t == QLatin1String("n") || t == QLatin1String("no") || t == QLatin1String("0") ||
        t.isEmpty() || t == QLatin1String("false"))
        return false;
    return std::nullopt;
}

QDate readDate(const QString& value) {
    QDate d = QDate::fromString(value.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid()) d = QDate::fromString(value.trimmed(), Qt::ISODate);
    return d;
}

std::optional<double> readNumber(const QString& value) {
    QString n = value.trimmed();
    if (n.contains(QLatin1Char(','))) {
        n.remove(QLatin1Char('.')); // "1.234,5": points group thousands
        n.replace(QLatin1Char(','), QLatin1Char('.'));
    }
    bool ok = false;
    const double d = n.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

} // namespace window
