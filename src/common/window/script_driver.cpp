/*
 * Drives the program's dialogs from key scripts and writes a text picture of them for logs. Tokens
 * such as {click:NAME} or {cell:NAME:ROW:COL=VALUE} are parsed by applyToken and checked against
 * the active window at once. The action itself is queued and runs later from the event loop;
 * sendKey delivers keystrokes the same way. describeWindows lists each visible dialog, with the
 * active modal one last. Each dialog gets one line per visible control, giving its kind, value,
 * focus mark and disabled state, followed by the rows of its grids and lists.
 */
#include "common/window/script_driver.h"

#include "common/window/grid.h"
#include "common/window/kit.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>

// Exported by QtGui for keyboard simulation: lets a typed key reach the window's shortcuts first.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k,
                                               Qt::KeyboardModifiers mods,
                                               const QString& text = QString(),
                                               bool autorep = false, ushort count = 1);

namespace window::script {

namespace {

// Grids and lists log at most this many rows; the rest is summed up in a single line.
constexpr int kMaxLoggedRows = 500;

// Runs an action from the event loop, after what is already queued, unless the control is gone.
template <typename Fn> void later(QObject* control, Fn fn) {
    // Queued with the control as its context, the action runs only after the token has been
    // checked and applyToken has returned.
    QMetaObject::invokeMethod(control, std::move(fn), Qt::QueuedConnection);
}

QString plain(const QString& text) {
    QString t =
        Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    t.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    t.replace(QLatin1Char('\r'), QLatin1String("\\n"));
    return t;
}

QString caption(QString text) {
    return text.remove(QLatin1Char('&'));
}

// Qt gives its own helper widgets names with the qt_ prefix; they are logged with "-" instead of a
// name.
bool isInternal(const QWidget* w) {
    return w->objectName().startsWith(QLatin1String("qt_"));
}

QString nameOf(const QWidget* w) {
    return w->objectName().isEmpty() || isInternal(w) ? QStringLiteral("-") : w->objectName();
}

// The columns a grid shows, in the order shown.
QList<int> shownColumns(const QTableView* view) {
    QList<int> out;
    const QHeaderView* header = view->horizontalHeader();
    // Visual positions are walked in order and mapped to logical columns, so a moved column is
    // logged where it is shown; hidden columns are skipped.
    for (int v = 0; v < header->count(); ++v) {
        const int logical = header->logicalIndex(v);
        if (!view->isColumnHidden(logical)) out << logical;
    }
    return out;
}

QString cellText(const QTableView* view, int row, int column) {
    // A Grid formats its cells through its column pictures; other views use the model's display
    // text, with a check state written as [x] or [ ] before it.
    if (const auto* grid = qobject_cast<const Grid*>(view)) return grid->displayText(row, column);
    const QModelIndex index = view->model()->index(row, column);
    const QVariant check = index.data(Qt::CheckStateRole);
    QString text = index.data(Qt::DisplayRole).toString();
    if (check.isValid())
        text = (check.toInt() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]")) +
               (text.isEmpty() ? QString() : QLatin1Char(' ') + text);
    return plain(text);
}

void describeTable(const QTableView* view, QStringList& out) {
    const QAbstractItemModel* model = view->model();
    const int rows = model ? model->rowCount() : 0;
    const QList<int> columns = model ? shownColumns(view) : QList<int>();
    QStringList headings;
    for (int c : columns)
        headings << plain(model->headerData(c, Qt::Horizontal).toString());
    // The heading line is indented like the rows, with # standing over the row numbers.
    out << QStringLiteral("      # ") + headings.join(QStringLiteral(" | "));
    const QModelIndex current = view->currentIndex();
    const bool selected = view->selectionModel() && view->selectionModel()->hasSelection();
    for (int r = 0; r < rows && r < kMaxLoggedRows; ++r) {
        QStringList cells;
        for (int c : columns)
            cells << cellText(view, r, c);
        // A row is starred only while the view has a selection and its current index is on that
        // row, so a current cell with no selection marks nothing.
        const bool mark = selected && current.isValid() && current.row() == r;
        out << (mark ? QStringLiteral("    * ") : QStringLiteral("      ")) +
                   QString::number(r + 1) + QLatin1Char(' ') + cells.join(QStringLiteral(" | "));
    }
    // For example, 520 rows log 500 rows and then "... 20 more rows".
    if (rows > kMaxLoggedRows)
        out << QStringLiteral("      ... ") + QString::number(rows - kMaxLoggedRows) +
                   QStringLiteral(" more rows");
}

void line(QStringList& out, const QWidget* w, const QString& kind, const QString& value) {
    // The > mark goes to the focused control and also to any control that contains it, such as a
    // grid whose cell editor has focus.
    const bool focused =
        QApplication::focusWidget() == w ||
        (QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
    QString text = (focused ? QStringLiteral("> ") : QStringLiteral("  ")) + nameOf(w) +
                   QLatin1Char(' ') + kind + QStringLiteral(" \"") + value + QLatin1Char('"');
    if (!w->isEnabled()) text += QStringLiteral(" disabled");
    out << text;
}

void describeChildren(const QWidget* parent, const QWidget* window, QStringList& out);

// One control, and what lies inside it when it is a container.
void describeWidget(const QWidget* w, const QWidget* window, QStringList& out) {
    // Controls hidden inside the window, such as those on a tab page that is not shown, are left
    // out together with everything under them.
    if (!w->isVisibleTo(window)) return;
    // Order matters: check boxes and radio buttons are tested before other buttons, and date edits
    // before date-time edits and spin boxes, because each later class is a base of the earlier
    // one.
    if (const auto* b = qobject_cast<const QCheckBox*>(w)) {
        line(out, w, QStringLiteral("check"),
             (b->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) +
                 caption(b->text()));
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(w)) {
        line(out, w, QStringLiteral("radio"),
             (radio->isChecked() ? QStringLiteral("(o) ") : QStringLiteral("( ) ")) +
                 caption(radio->text()));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        line(out, w, QStringLiteral("button"), caption(button->text()));
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (e->echoMode() == QLineEdit::Normal)
            line(out, w, QStringLiteral("text"), e->text());
        else // what the screen shows, and not even how long it is
            line(out, w, QStringLiteral("password"),
                 e->text().isEmpty() ? QString() : QStringLiteral("********"));
    } else if (const auto* plainEdit = qobject_cast<const QPlainTextEdit*>(w)) {
        line(out, w, QStringLiteral("memo"), plain(plainEdit->toPlainText()));
    } else if (const auto* textEdit = qobject_cast<const QTextEdit*>(w)) {
        line(out, w, QStringLiteral("memo"), plain(textEdit->toPlainText()));
    } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
        line(out, w, QStringLiteral("combo"), c->currentText());
    } else if (const auto* d = qobject_cast<const QDateEdit*>(w)) {
        line(out, w, QStringLiteral("date"), d->date().toString(QStringLiteral("dd/MM/yyyy")));
    } else if (const auto* dateTimeEdit = qobject_cast<const QDateTimeEdit*>(w)) {
        line(out, w, QStringLiteral("datetime"),
             dateTimeEdit->dateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    } else if (const auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
        line(out, w, QStringLiteral("number"), s->text());
    } else if (const auto* t = qobject_cast<const QTableView*>(w)) {
        const int rows = t->model() ? t->model()->rowCount() : 0;
        line(out, w, QStringLiteral("grid"), QString::number(rows) + QStringLiteral(" rows"));
        describeTable(t, out);
    } else if (const auto* l = qobject_cast<const QListView*>(w)) {
        const QAbstractItemModel* m = l->model();
        const int rows = m ? m->rowCount() : 0;
        line(out, w, QStringLiteral("list"), QString::number(rows) + QStringLiteral(" rows"));
        for (int r = 0; r < rows && r < kMaxLoggedRows; ++r)
            out << (l->currentIndex().row() == r ? QStringLiteral("    * ")
                                                 : QStringLiteral("      ")) +
                       QString::number(r + 1) + QLatin1Char(' ') +
                       plain(m->index(r, 0).data().toString());
    } else if (const auto* p = qobject_cast<const QProgressBar*>(w)) {
        line(out, w, QStringLiteral("progress"), p->text());
    } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->pixmap().isNull())
            line(out, w, QStringLiteral("picture"), QString());
        else
            line(out, w, QStringLiteral("label"), plain(label->text()));
    } else if (const auto* tabs = qobject_cast<const QTabWidget*>(w)) {
        line(out, w, QStringLiteral("tabs"), caption(tabs->tabText(tabs->currentIndex())));
        // Only the page shown is described, so the controls of other pages never appear.
        if (const QWidget* page = tabs->currentWidget()) describeChildren(page, window, out);
    } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
        line(out, w, QStringLiteral("frame"), caption(g->title()));
        describeChildren(w, window, out);
    } else if (const auto* scroll = qobject_cast<const QScrollArea*>(w)) {
        // A scroll area adds no line of its own; the widget it scrolls is described in its place.
        if (scroll->widget()) describeWidget(scroll->widget(), window, out);
    } else {
        describeChildren(w, window, out); // a plain container: its controls count, it does not
    }
}

void describeChildren(const QWidget* parent, const QWidget* window, QStringList& out) {
    const auto children = parent->children();
    // Child widgets that are windows of their own are skipped here, because openWindows lists
    // visible dialogs separately.
    for (const QObject* child : children)
        if (const auto* w = qobject_cast<const QWidget*>(child); w && !w->isWindow())
            describeWidget(w, window, out);
}

QWidget* control(QWidget* window, const QString& name) {
    // Several controls may share a name. The first visible one wins, else the first one found even
    // if hidden, so find can report it as hidden rather than missing.
    if (name.isEmpty()) return nullptr;
    const auto found = window->findChildren<QWidget*>(name);
    for (QWidget* w : found)
        if (w->isVisibleTo(window)) return w;
    return found.isEmpty() ? nullptr : found.first();
}

// A grid row given from 1; -1 when out of range.
int gridRow(const QTableView* view, const QString& text) {
    bool ok = false;
    // Scripts count rows from 1: "3" gives row 2, while zero, non-numeric text or a row past the
    // end give -1.
    const int r = text.trimmed().toInt(&ok) - 1;
    return ok && view->model() && r >= 0 && r < view->model()->rowCount() ? r : -1;
}

int gridColumn(const QTableView* view, const QString& text) {
    const QList<int> shown = shownColumns(view);
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // A number counts among the shown columns: with columns 0, 2 and 5 shown, "2" means column 2
    // and "4" gives -1. Other text must equal a shown heading, with spaces trimmed.
    if (ok) return n >= 1 && n <= shown.size() ? shown[n - 1] : -1;
    for (int c : shown)
        if (view->model()->headerData(c, Qt::Horizontal).toString().trimmed() == text.trimmed())
            return c;
    return -1;
}

QAction* menuAction(QWidget* w, const QString& wanted) {
    QList<QAction*> actions = w->actions();
    // A push button's drop-down menu is searched too, after the widget's own actions; separators
    // never match.
    if (const auto* b = qobject_cast<const QPushButton*>(w); b && b->menu())
        actions += b->menu()->actions();
    for (QAction* a : actions)
        if (!a->isSeparator() && caption(a->text()) == wanted) return a;
    return nullptr;
}

} // namespace

QList<QWidget*> openWindows() {
    QList<QWidget*> out;
    const auto all = QApplication::topLevelWidgets();
    for (QWidget* w : all)
        if (w->isVisible() && qobject_cast<QDialog*>(w)) out << w;
    const QWidget* top = QApplication::activeModalWidget();
    std::sort(out.begin(), out.end(), [top](const QWidget* a, const QWidget* b) {
        // Sorting by ascending rank puts plain dialogs first, then modal ones, and the active
        // modal window last; ties go by object name, which keeps the log order steady.
        const auto rank = [top](const QWidget* w) { return w == top ? 2 : w->isModal() ? 1 : 0; };
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return a->objectName() < b->objectName();
    });
    return out;
}

QWidget* activeWindow() {
    // The modal window on top wins, then the active window if it is a dialog, then the last entry
    // of openWindows; with no visible dialog the result is null.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    if (QWidget* active = QApplication::activeWindow(); active && qobject_cast<QDialog*>(active))
        return active;
    const QList<QWidget*> open = openWindows();
    return open.isEmpty() ? nullptr : open.last();
}

bool applyToken(const QString& token, QString* error) {
    QString t = token.trimmed();
    // Braces around the token are optional: "{click:OK}" and "click:OK" read alike.
    if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'))) t = t.mid(1, t.size() - 2);
    const qsizetype colon = t.indexOf(QLatin1Char(':'));
    // Text that is not VERB:... with a known verb returns false, so the caller can handle it some
    // other way.
    if (colon < 0) return false;
    const QString verb = t.left(colon).toLower();
    const QString rest = t.mid(colon + 1);
    static const QStringList verbs = {QStringLiteral("click"),    QStringLiteral("set"),
                                      QStringLiteral("cell"),     QStringLiteral("select"),
                                      QStringLiteral("dblclick"), QStringLiteral("menu")};
    if (!verbs.contains(verb)) return false;

    QString why;
    // Once the verb is known, the token counts as handled: every path returns true through done,
    // with the reason in error when the action cannot be done.
    auto done = [&]() {
        if (error) *error = why;
        return true;
    };
    QWidget* window = activeWindow();
    if (!window) {
        why = QStringLiteral("no window is open");
        return done();
    }
    // Sets the reason and returns null when the control is missing, disabled or hidden; each token
    // calls find once, so the reason is still empty at that call.
    auto find = [&](const QString& name) -> QWidget* {
        QWidget* w = control(window, name);
        if (!w)
            why = QStringLiteral("no control ") + name + QStringLiteral(" in window ") +
                  window->objectName();
        else if (!w->isEnabled() || !w->isVisibleTo(window))
            why = QStringLiteral("control ") + name + QStringLiteral(" is disabled or hidden");
        return why.isEmpty() ? w : nullptr;
    };

    if (verb == QLatin1String("click")) {
        QWidget* w = find(rest.trimmed());
        if (!w) return done();
        auto* b = qobject_cast<QAbstractButton*>(w);
        if (!b) {
            why = rest + QStringLiteral(" is not a button");
            return done();
        }
        // Because the click is queued, a window the button opens runs its own event loop after
        // applyToken has already returned.
        later(b, [b] { b->click(); });
        return done();
    }

    if (verb == QLatin1String("set")) {
        // The value is everything after the first =, untouched, so it may hold spaces or more =
        // signs; only the name is trimmed.
        const qsizetype eq = rest.indexOf(QLatin1Char('='));
        if (eq < 0) {
            why = QStringLiteral("set needs NAME=VALUE");
            return done();
        }
        const QString value = rest.mid(eq + 1);
        QWidget* w = find(rest.left(eq).trimmed());
        if (!w) return done();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->isReadOnly()) {
                why = e->objectName() + QStringLiteral(" is read-only");
            } else {
                later(e, [e, value] {
                    e->setFocus(Qt::OtherFocusReason);
                    e->selectAll();
                    e->insert(value); // as typed: textEdited and textChanged follow
                });
            }
        } else if (auto* plainEdit = qobject_cast<QPlainTextEdit*>(w)) {
            later(plainEdit, [plainEdit, value] {
                plainEdit->setFocus(Qt::OtherFocusReason);
                plainEdit->setPlainText(value);
            });
        } else if (auto* textEdit = qobject_cast<QTextEdit*>(w)) {
            later(textEdit, [textEdit, value] {
                textEdit->setFocus(Qt::OtherFocusReason);
                textEdit->setPlainText(value);
            });
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            int i = c->findText(value, Qt::MatchExactly);
            // An exact match is tried first, then a case-insensitive match on the trimmed value;
            // an editable combo takes unmatched text as typed.
            if (i < 0) i = c->findText(value.trimmed(), Qt::MatchFixedString);
            if (i < 0 && !c->isEditable()) {
                why = QStringLiteral("combo ") + c->objectName() + QStringLiteral(" has no item ") +
                      value;
            } else {
                later(c, [c, i, value] {
                    if (i < 0) {
                        c->setEditText(value);
                        return;
                    }
                    c->setCurrentIndex(i);
                    // setCurrentIndex emits only the index-change signals, so activated and
                    // textActivated are emitted as well, as a user's choice would emit them.
                    Q_EMIT c->activated(i);
                    Q_EMIT c->textActivated(c->itemText(i));
                });
            }
        } else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) {
            // Checkable buttons read S/N, si/no, 1/0 or x; a value that reads as neither is
            // refused.
            const std::optional<bool> on = readBool(value);
            if (!on)
                why = value + QStringLiteral(" is not S or N");
            else
                later(b, [b, wanted = *on] {
                    if (b->isChecked() != wanted) b->click(); // clicked and toggled, as by hand
                });
        } else if (auto* tabPages = qobject_cast<QTabWidget*>(w)) {
            // A tab page by its caption; the controls of the page shown become reachable.
            int page = -1;
            // Tab captions are compared with the & removed and the value trimmed, keeping letter
            // case.
            for (int i = 0; i < tabPages->count() && page < 0; ++i)
                if (tabPages->tabText(i).remove(QLatin1Char('&')) == value.trimmed()) page = i;
            if (page < 0)
                why = QStringLiteral("tabs ") + tabPages->objectName() +
                      QStringLiteral(" have no page ") + value;
            else
                later(tabPages, [tabPages, page] { tabPages->setCurrentIndex(page); });
        } else if (auto* d = qobject_cast<QDateTimeEdit*>(w)) {
            // Date and date-time edits both take only a date, in dd/mm/yyyy or yyyy-mm-dd; the
            // time part is left as it is.
            const QDate date = readDate(value);
            if (!date.isValid())
                why = value + QStringLiteral(" is not a date dd/mm/yyyy");
            else
                later(d, [d, date] { d->setDate(date); });
        } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
            // The cast drops the fraction for a whole-number spin box: "3,7" reads as 3.7 and sets
            // 3.
            const auto n = readNumber(value);
            if (!n)
                why = value + QStringLiteral(" is not a number");
            else
                later(s, [s, v = static_cast<int>(*n)] { s->setValue(v); });
        } else if (auto* doubleSpin = qobject_cast<QDoubleSpinBox*>(w)) {
            const auto n = readNumber(value);
            if (!n)
                why = value + QStringLiteral(" is not a number");
            else
                later(doubleSpin, [doubleSpin, v = *n] { doubleSpin->setValue(v); });
        } else {
            why = QStringLiteral("cannot set ") + w->objectName();
        }
        return done();
    }

    // The grid tokens: NAME:ROW[:COL=VALUE], and menu's NAME:Caption.
    const qsizetype nameEnd = rest.indexOf(QLatin1Char(':'));
    // The menu, select, dblclick and cell verbs need NAME: before their arguments; the name runs
    // up to the next colon.
    if (nameEnd < 0) {
        why = verb + QStringLiteral(" needs NAME:...");
        return done();
    }
    QWidget* w = find(rest.left(nameEnd).trimmed());
    if (!w) return done();
    const QString args = rest.mid(nameEnd + 1);

    if (verb == QLatin1String("menu")) {
        QAction* a = menuAction(w, args.trimmed());
        // A disabled entry is reported just like one that does not exist.
        if (!a || !a->isEnabled())
            why =
                QStringLiteral("no menu entry ") + args + QStringLiteral(" on ") + w->objectName();
        else
            later(a, [a] { a->trigger(); });
        return done();
    }

    auto* view = qobject_cast<QTableView*>(w);
    if (!view) {
        why = w->objectName() + QStringLiteral(" is not a grid");
        return done();
    }
    if (verb == QLatin1String("select") || verb == QLatin1String("dblclick")) {
        const int row = gridRow(view, args);
        if (row < 0) {
            why = QStringLiteral("no row ") + args + QStringLiteral(" in ") + w->objectName();
            return done();
        }
        const bool twice = verb == QLatin1String("dblclick");
        // Grid rows are selected through setSelectedRow and other views through selectRow; a
        // double-click selects its row first.
        later(view, [view, row, twice] {
            if (auto* grid = qobject_cast<Grid*>(view))
                grid->setSelectedRow(row);
            else
                view->selectRow(row);
            if (!twice) return;
            // If there is no current index after selecting, the double-click lands on column 0 of
            // the row.
            const QModelIndex index = view->currentIndex().isValid() ? view->currentIndex()
                                                                     : view->model()->index(row, 0);
            // A table widget turns this into its cell and item signals itself: one double-click,
            // one call of each handler.
            Q_EMIT view->doubleClicked(index);
        });
        return done();
    }

    // cell: ROW:COL=VALUE
    const qsizetype eq = args.indexOf(QLatin1Char('='));
    // left with a negative position yields the whole text, so a missing = is caught by the check
    // below, together with a wrong number of parts.
    const QStringList place = args.left(eq).split(QLatin1Char(':'));
    if (eq < 0 || place.size() != 2) {
        why = QStringLiteral("cell needs NAME:ROW:COL=VALUE");
        return done();
    }
    const int row = gridRow(view, place[0]);
    const int column = gridColumn(view, place[1]);
    const QString value = args.mid(eq + 1);
    if (row < 0 || column < 0) {
        why = QStringLiteral("no cell ") + args.left(eq) + QStringLiteral(" in ") + w->objectName();
        return done();
    }
    if (auto* grid = qobject_cast<Grid*>(view)) {
        // The gate is asked now so the script can report it; editCell checks again when the step
        // runs, and a refusal at that point is not reported here.
        if (!grid->canEdit(row, column)) {
            why = QStringLiteral("cell ") + args.left(eq) + QStringLiteral(" cannot be edited");
            return done();
        }
        later(grid, [grid, row, column, value] {
            grid->setSelectedRow(row);
            grid->editCell(row, column, value);
        });
    } else if (auto* table = qobject_cast<QTableWidget*>(view)) {
        later(table, [table, row, column, value] {
            QTableWidgetItem* it = table->item(row, column);
            // An empty cell gets a new item, which the table owns from then on.
            if (!it) table->setItem(row, column, it = new QTableWidgetItem);
            if (it->flags() & Qt::ItemIsUserCheckable) {
                const std::optional<bool> on = readBool(value);
                // Text that does not read as S or N leaves the check box as it is, and no error is
                // reported.
                if (on) it->setCheckState(*on ? Qt::Checked : Qt::Unchecked);
            } else {
                it->setText(value);
            }
        });
    } else {
        later(view, [view, row, column, value] {
            // Other views go straight through their model, with the default edit role.
            view->model()->setData(view->model()->index(row, column), value);
        });
    }
    return done();
}

bool sendKey(int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWidget* window = activeWindow();
    if (!window) return false;
    QPointer<QWidget> target = QApplication::focusWidget();
    // The key goes to the focused widget only when that widget is inside the active window;
    // otherwise it goes to that window's focus widget, or to the window itself.
    if (!target || target->window() != window)
        target = window->focusWidget() ? window->focusWidget() : window;
    later(target, [target, key, modifiers, text] {
        if (!target) return;
        // A key taken as a shortcut gets no press or release, just as when it is typed.
        if (qt_sendShortcutOverrideEvent(target, 0, key, modifiers, text)) return;
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(target, &press);
        // The press may close the window and delete the target; the QPointer is then null and the
        // release is skipped.
        if (!target) return;
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(target, &release);
    });
    return true;
}

QString describeWindow(QWidget* window) {
    QStringList out;
    // The header line names the window by its title and by its object name, or "-" when it has
    // none.
    out << QStringLiteral("--- window \"") + window->windowTitle() + QStringLiteral("\" ") +
               nameOf(window);
    describeChildren(window, window, out);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int timedWindowMs(const QWidget* window) {
    // A window without the property gives 0.
    return window ? window->property(kClosesAfterMs).toInt() : 0;
}

std::function<bool(const QString& token)>
tokenHandler(std::function<void(const QString& error)> onError) {
    return [onError = std::move(onError)](const QString& token) {
        QString error;
        if (!applyToken(token, &error)) return false;
        // A handled token with an error reaches onError as the token in braces followed by the
        // reason, for example "{click:OK}: control OK is disabled or hidden".
        if (!error.isEmpty() && onError)
            onError(QLatin1Char('{') + token + QStringLiteral("}: ") + error);
        return true;
    };
}

QStringList logLines() {
    // One entry per line of describeWindows, with empty lines dropped.
    return describeWindows().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString describeWindows() {
    QString out;
    const QList<QWidget*> open = openWindows();
    for (QWidget* w : open)
        out += describeWindow(w);
    return out;
}

} // namespace window::script
