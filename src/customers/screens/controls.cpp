/*
 * Factory functions that create one widget as a child of parent, place it at a fixed pixel
 * rectangle and give it an object name. Qt's parent then owns it and deletes it with the window,
 * so callers keep only plain pointers. Key scripts and the screen log find controls by these
 * names. Single-line controls are 22 px high and buttons 26 px. YesNo combines a caption label, a
 * named group box and two radio buttons into one yes/no field.
 */
#include "customers/screens/controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace customers::controls {

QLabel* label(const QString& text, QWidget* parent, int x, int y, int w, int h) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

QLineEdit* textBox(const QString& name, QWidget* parent, int x, int y, int w, int maxLength) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(x, y, w, 22);
    // A maxLength of 0 or less keeps Qt's default limit.
    if (maxLength > 0) t->setMaxLength(maxLength);
    return t;
}

QComboBox* combo(const QString& name, QWidget* parent, int x, int y, int w) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 22);
    return c;
}

QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent, int x, int y,
                    int w) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 22);
    return c;
}

QPushButton* button(const QString& name, const QString& caption, QWidget* parent, int x, int y,
                    int w) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 26);
    // With auto-default off, Enter in a text box of a dialog does not press this button.
    b->setAutoDefault(false);
    return b;
}

QDateEdit* datePicker(const QString& name, QDate date, QWidget* parent, int x, int y) {
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(name);
    // Dates show as day/month/year, and the calendar drops down from the box.
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setGeometry(x, y, 100, 22);
    return d;
}

window::Grid* grid(const QString& name, QWidget* parent, int x, int y, int w, int h) {
    auto* g = new window::Grid(parent);
    g->setObjectName(name);
    g->setGeometry(x, y, w, h);
    // Users pick whole rows, one at a time, and edit triggers are turned off.
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

// The caption label is not stored and stays enabled. The group starts 255 px to the right of x.
// Because the two radios share the group as parent, they exclude each other but not the radios of
// other YesNo groups. set(yes) picks the first state.
YesNo::YesNo(const QString& name, const QString& caption, QWidget* parent, int x, int y, bool yes) {
    label(caption, parent, x, y + 4, 250);
    m_box = new QGroupBox(parent);
    m_box->setObjectName(name);
    m_box->setGeometry(x + 255, y, 110, 28);
    m_yes = new QRadioButton(QStringLiteral("SI"), m_box);
    m_yes->setObjectName(name + QStringLiteral("_si"));
    m_yes->setGeometry(5, 4, 45, 20);
    m_no = new QRadioButton(QStringLiteral("NO"), m_box);
    m_no->setObjectName(name + QStringLiteral("_no"));
    m_no->setGeometry(55, 4, 45, 20);
    set(yes);
}

bool YesNo::yes() const {
    return m_yes->isChecked();
}

// Checking one radio unchecks the other, so yes() only needs to read m_yes.
void YesNo::set(bool yes) {
    (yes ? m_yes : m_no)->setChecked(true);
}

// Disabling the group disables both radios at once.
void YesNo::setEnabled(bool on) {
    m_box->setEnabled(on);
}

} // namespace customers::controls
