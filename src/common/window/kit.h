#pragma once

#include "common/core/ui_port.h"

#include <QColor>
#include <QDate>
#include <QDialog>
#include <QFont>
#include <QSize>
#include <QString>
#include <optional>

namespace window {

// The faces the windows are drawn in. Where a face is missing (no Windows fonts installed) its
// metric-compatible twin takes its place, so texts keep their widths.
enum class Face { Arial, TimesNewRoman, CourierNew };
QFont kitFont(Face face, int pointSize, bool bold = false);

// The dynamic property that tells how many milliseconds a window stays before closing itself.
inline constexpr char kClosesAfterMs[] = "closesAfterMs";

// The visible top-level window with that object name, or null.
QWidget* openWindow(const QString& name);

// Every window of the program opens through here and is modal over what is open, so that a box
// asked for while it is up reaches it (the shell routes boxes by the modal window on top) and a
// key script can name it. A window without a name is a programming fault (std::logic_error).
// The result is the dialog's.
int runWindow(QDialog& window);

// Screens that exist once: true, after "Ya se encuentra abierta la aplicación", when a window of
// that name is open already, and the caller opens nothing.
bool alreadyOpen(core::Ui& ui, const QString& name);

// The size of the desktop's work area.
QSize desktopSize();

// Puts a window in the middle of the desktop.
void centre(QWidget* w);

// Paints a widget's background in a plain colour.
void paintBackground(QWidget* w, const QColor& colour);

// A fixed-size dialog known by its window name. Without a system menu its title bar has no
// buttons; Esc closes it only when allowed, and then the title-bar close does too.
class KitDialog : public QDialog {
public:
    KitDialog(const QString& name, const QString& title, QSize size, bool systemMenu,
              QWidget* parent = nullptr);
    void setEscCloses(bool on) { m_escCloses = on; }
    void reject() override;

private:
    bool m_escCloses = true;
};

// Values typed as text (by a user into a grid cell, or by a key script): "S"/"si"/"1"/"x" and
// "N"/"no"/"0"/empty; dd/mm/yyyy or yyyy-mm-dd; numbers with "." or, when a "," is present, with
// "," as decimal mark and "." grouping thousands. Nothing when the text is not such a value.
std::optional<bool> readBool(const QString& value);
QDate readDate(const QString& value);
std::optional<double> readNumber(const QString& value);

} // namespace window
