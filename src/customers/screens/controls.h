#pragma once

#include "common/window/grid.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

// The controls of the customer windows, placed by pixel as the windows are drawn.
namespace customers::controls {

QLabel* label(const QString& text, QWidget* parent, int x, int y, int w, int h = 20);
QLineEdit* textBox(const QString& name, QWidget* parent, int x, int y, int w, int maxLength = 0);
QComboBox* combo(const QString& name, QWidget* parent, int x, int y, int w);
QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent, int x, int y,
                    int w);
QPushButton* button(const QString& name, const QString& caption, QWidget* parent, int x, int y,
                    int w);
QDateEdit* datePicker(const QString& name, QDate date, QWidget* parent, int x, int y);
window::Grid* grid(const QString& name, QWidget* parent, int x, int y, int w, int h);

// A "SI"/"NO" radio group named name; its buttons are name + "_si" and name + "_no".
class YesNo {
public:
    YesNo(const QString& name, const QString& caption, QWidget* parent, int x, int y, bool yes);
    bool yes() const;
    void set(bool yes);
    void setEnabled(bool on);

private:
    QGroupBox* m_box;
    QRadioButton* m_yes;
    QRadioButton* m_no;
};

} // namespace customers::controls
