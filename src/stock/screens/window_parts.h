/*
 * Inline factories for the controls of the stock windows. Each one creates its control as a child
 * of the given parent, so Qt's parent ownership deletes it with the window. Each one except label
 * sets an object name so the control can be found by name. They place the control by absolute
 * geometry with a fixed height: 22 for inputs, 26 for buttons and 20 by default for labels.
 */
#pragma once

#include "common/window/grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The controls of the stock windows, placed at the pixel positions their layouts give.
namespace stock::parts {

inline QLabel* label(const QString& text, QWidget* parent, int x, int y, int w, int h = 20) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(x, y, w, h);
    return l;
}

inline QComboBox* combo(const QString& name, const QStringList& items, QWidget* parent, int x,
                        int y, int w) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    c->setGeometry(x, y, w, 22);
    return c;
}

inline QLineEdit* textBox(const QString& name, QWidget* parent, int x, int y, int w,
                          int maxLength = 0, bool upper = false) {
    auto* t = new QLineEdit(parent);
    t->setObjectName(name);
    t->setGeometry(x, y, w, 22);
    // A maxLength of zero or less leaves QLineEdit's own limit in place.
    if (maxLength > 0) t->setMaxLength(maxLength);
    // Upper-casing hangs on textEdited, which Qt emits only for user edits, so the setText inside
    // the handler does not trigger it again.
    if (upper)
        QObject::connect(t, &QLineEdit::textEdited, t, [t](const QString& text) {
            // setText moves the cursor to the end, so the position is saved first and put back,
            // letting a user type in the middle of the text.
            const int at = t->cursorPosition();
            t->setText(text.toUpper());
            t->setCursorPosition(at);
        });
    return t;
}

inline QDateEdit* datePicker(const QString& name, QDate date, QWidget* parent, int x, int y) {
    auto* d = new QDateEdit(date, parent);
    d->setObjectName(name);
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    d->setGeometry(x, y, 100, 22);
    return d;
}

inline QCheckBox* checkBox(const QString& name, const QString& caption, QWidget* parent, int x,
                           int y, int w) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    c->setGeometry(x, y, w, 22);
    return c;
}

inline QPushButton* button(const QString& name, const QString& caption, QWidget* parent, int x,
                           int y, int w) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 26);
    b->setAutoDefault(false);
    return b;
}

// Whole rows, one at a time, with no in-place editing: the grid is for display and choosing a row.
inline window::Grid* grid(const QString& name, QWidget* parent, int x, int y, int w, int h) {
    auto* g = new window::Grid(parent);
    g->setObjectName(name);
    g->setGeometry(x, y, w, h);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return g;
}

} // namespace stock::parts
