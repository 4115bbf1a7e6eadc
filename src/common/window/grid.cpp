/*
 * A table widget whose cells hold a typed value under kValueRole next to the text shown for it,
 * with each column's kind, picture, bounds and editability taken from GridColumn. setColumns comes
 * first: makeItem, format and editCell index m_columns and m_pictures by column. Every user
 * change, whether an editor commit from GridDelegate or a check-box click seen by onItemChanged,
 * goes through editCell. editCell parses and checks the value, stores it with setValue and emits
 * the signals. m_filling marks changes made by the program, so onItemChanged and the rowSelected
 * signal ignore them. The context menu is the widget's own actions, including the workbook export.
 */
#include "common/window/grid.h"

#include "common/core/decimal.h"
#include "common/core/text.h"
#include "common/services/desktop.h"
#include "common/services/spreadsheet.h"
#include "common/window/kit.h"
#include "common/window/window_ui.h"

#include <QAction>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>

#include <cmath>

namespace window {

namespace {

// Holds the raw value (number, date, bool or text) that sorting, editing and value() read; the
// cell text is derived from it by format.
constexpr int kValueRole = Qt::UserRole + 1;

// Items compare by their values, so numbers and dates sort as such and not as text.
class GridItem : public QTableWidgetItem {
public:
    // When both values are of the same kind, numbers compare numerically, dates and date-times by
    // time, and booleans with false first. Mixed kinds and empty cells compare as case-insensitive
    // text. Example: 9 sorts before 10, where plain text would put "10" first.
    bool operator<(const QTableWidgetItem& other) const override {
        const QVariant a = data(kValueRole);
        const QVariant b = other.data(kValueRole);
        if (common::isNumber(a) && common::isNumber(b)) return a.toDouble() < b.toDouble();
        if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
            return a.toDate() < b.toDate();
        if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
            return a.toDateTime() < b.toDateTime();
        if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
            return !a.toBool() && b.toBool();
        return QString::compare(text(), other.text(), Qt::CaseInsensitive) < 0;
    }
};

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(Grid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Check cells never reach this method, because makeItem gives them no editable flag; text
    // cells get the default editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        const GridColumn& col = m_grid->gridColumn(index.column());
        switch (col.kind) {
        case GridColumn::Kind::Number: {
            auto* e = new QDoubleSpinBox(parent);
            e->setDecimals(col.decimals);
            // Wider than the column's bounds: a value beyond them is refused with a message
            // when it is committed, never cut to the bound while typing.
            e->setRange(-1e15, 1e15);
            e->setButtonSymbols(QAbstractSpinBox::NoButtons);
            e->setFrame(false);
            e->setAlignment(Qt::AlignRight);
            return e;
        }
        case GridColumn::Kind::Date: {
            auto* e = new QDateEdit(parent);
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            return e;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }

    // Editors start from the stored value, not the shown text, so a picture's formatting never has
    // to be read back; an empty date starts at today.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const QVariant v = index.data(kValueRole);
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
            spin->setValue(v.toDouble());
        else if (auto* date = qobject_cast<QDateEdit*>(editor))
            date->setDate(v.toDate().isValid() ? v.toDate() : QDate::currentDate());
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setText(v.toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    // The new value goes through the grid's checks instead of straight into the cell.
    void setModelData(QWidget* editor, QAbstractItemModel*,
                      const QModelIndex& index) const override {
        QVariant v;
        if (auto* spin = qobject_cast<QDoubleSpinBox*>(editor))
            v = spin->value();
        else if (auto* date = qobject_cast<QDateEdit*>(editor))
            v = date->date();
        else if (auto* line = qobject_cast<QLineEdit*>(editor))
            v = line->text();
        else
            return;
        // editCell may refuse the value, in which case the cell keeps its previous value and text.
        m_grid->editCell(index.row(), index.column(), v);
    }

private:
    Grid* m_grid;
};

} // namespace

// Whole rows are selected one at a time, editing starts on a double click, the edit key or any
// typed key, and the context menu lists the widget's actions. A heading click flips the order only
// when repeated on an ascending column; any other heading click sorts ascending.
Grid::Grid(QWidget* parent) : QTableWidget(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    setItemDelegate(new GridDelegate(this));
    verticalHeader()->setVisible(false);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (!m_headingSort) return;
        const Qt::SortOrder order = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder
                                        ? Qt::DescendingOrder
                                        : Qt::AscendingOrder;
        sortBy(column, order);
    });
    connect(this, &QTableWidget::itemChanged, this, &Grid::onItemChanged);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_filling) Q_EMIT rowSelected(current.isValid() ? current.row() : -1);
            });
}

// Rows go first because their items were built for the old columns. Pictures are parsed once, at
// the same index as their column, and a column without an alignment gets right alignment for
// numbers, centred for checks and left for the rest. Any previous sort is forgotten.
void Grid::setColumns(std::vector<GridColumn> columns) {
    m_filling = true;
    clearRows();
    m_columns = std::move(columns);
    m_pictures.clear();
    for (const GridColumn& col : m_columns)
        m_pictures.push_back(core::Picture::parse(col.picture));
    const int n = static_cast<int>(m_columns.size());
    setColumnCount(n);
    for (int c = 0; c < n; ++c) {
        GridColumn& col = m_columns[static_cast<size_t>(c)];
        if (!col.alignment) {
            col.alignment = col.kind == GridColumn::Kind::Number ? Qt::AlignRight | Qt::AlignVCenter
                            : col.kind == GridColumn::Kind::Check
                                ? Qt::AlignCenter
                                : Qt::AlignLeft | Qt::AlignVCenter;
        }
        auto* heading = new QTableWidgetItem(col.heading);
        heading->setTextAlignment(Qt::AlignCenter);
        setHorizontalHeaderItem(c, heading);
        setColumnWidth(c, col.width);
        setColumnHidden(c, col.hidden);
    }
    m_sortColumn = -1;
    horizontalHeader()->setSortIndicatorShown(false);
    m_filling = false;
}

int Grid::columnOf(const QString& heading) const {
    for (size_t c = 0; c < m_columns.size(); ++c)
        if (m_columns[c].heading == heading) return static_cast<int>(c);
    return -1;
}

// The column's display function wins, then its picture by kind. Otherwise a null value gives empty
// text, a date gives dd/MM/yyyy (empty if invalid), and a date-time adds the seconds. A double
// goes through Decimal with the column's decimals in a Number column, and up to 15 significant
// digits elsewhere, e.g. 0.1 shows as "0.1".
QString Grid::format(int column, const QVariant& v) const {
    const GridColumn& col = m_columns.at(static_cast<size_t>(column));
    if (col.display) return col.display(v);
    if (!col.picture.isEmpty()) {
        // The cell aligns the text itself: the blanks that fill the picture's width go.
        const core::Picture& picture = m_pictures.at(static_cast<size_t>(column));
        switch (col.kind) {
        case GridColumn::Kind::Number:
            return picture.formatNumber(v.toDouble(), col.decimals).trimmed();
        case GridColumn::Kind::Date:
            return picture.formatDate(v.toDate()).trimmed();
        default:
            return picture.formatText(v.toString()).trimmed();
        }
    }
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : QString();
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    case QMetaType::Double:
    case QMetaType::Float:
        if (col.kind == GridColumn::Kind::Number)
            return core::Decimal::fromDouble(v.toDouble()).toString(col.decimals);
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// A check cell stores its value as a bool and shows only the box; other cells store the value as
// given and show format's text. An editable column adds the checkable or editable flag. The table
// takes ownership of the item once setItem is called.
QTableWidgetItem* Grid::makeItem(int column, const QVariant& value) const {
    const GridColumn& col = m_columns.at(static_cast<size_t>(column));
    auto* item = new GridItem;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (col.kind == GridColumn::Kind::Check) {
        if (col.editable) flags |= Qt::ItemIsUserCheckable;
        item->setData(kValueRole, value.toBool());
        item->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    } else {
        if (col.editable) flags |= Qt::ItemIsEditable;
        item->setData(kValueRole, value);
        item->setText(format(column, value));
    }
    item->setFlags(flags);
    item->setTextAlignment(col.alignment);
    return item;
}

// Missing trailing values become empty cells, and values beyond the column count are ignored. The
// new row is not re-sorted, so it stays last. Returns its index.
int Grid::addRow(const QVariantList& values) {
    const bool wasFilling = m_filling;
    m_filling = true;
    const int r = rowCount();
    insertRow(r);
    for (int c = 0; c < columnCount(); ++c)
        setItem(r, c, makeItem(c, c < values.size() ? values[c] : QVariant()));
    m_filling = wasFilling;
    return r;
}

void Grid::clearRows() {
    const bool wasFilling = m_filling;
    m_filling = true;
    setRowCount(0);
    m_filling = wasFilling;
}

// Keeps the selection across a refill: the selected row's key value is remembered, the rows are
// rebuilt and re-sorted, and the key is searched for again. If the key is missing, or there is no
// key column, the same index stays selected, clamped to the last row. Example: row 7 selected and
// 5 new rows gives row 4. rowSelected is emitted once at the end, with -1 when nothing is
// selected.
void Grid::setRows(const std::vector<QVariantList>& rows) {
    const int before = selectedRow();
    const QVariant key = before >= 0 && m_keyColumn >= 0 ? value(before, m_keyColumn) : QVariant();
    m_filling = true;
    clearRows();
    setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            const QVariantList& values = rows[static_cast<size_t>(r)];
            setItem(r, c, makeItem(c, c < values.size() ? values[c] : QVariant()));
        }
    if (m_sortColumn >= 0) sortItems(m_sortColumn, m_sortOrder);
    int after = -1;
    if (before >= 0 && rowCount() > 0) {
        if (key.isValid())
            for (int r = 0; r < rowCount() && after < 0; ++r)
                if (value(r, m_keyColumn) == key) after = r;
        if (after < 0) after = std::min(before, rowCount() - 1);
    }
    setSelectedRow(after);
    m_filling = false;
    Q_EMIT rowSelected(after);
}

// A cell outside the table has no item and yields an empty QVariant.
QVariant Grid::value(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->data(kValueRole) : QVariant();
}

// Stores without editCell's checks and without signals; a check cell's box is kept in step with
// its bool.
void Grid::setValue(int row, int column, const QVariant& v) {
    QTableWidgetItem* it = item(row, column);
    if (!it) return;
    const bool wasFilling = m_filling;
    m_filling = true;
    if (m_columns.at(static_cast<size_t>(column)).kind == GridColumn::Kind::Check) {
        it->setData(kValueRole, v.toBool());
        it->setCheckState(v.toBool() ? Qt::Checked : Qt::Unchecked);
    } else {
        it->setData(kValueRole, v);
        it->setText(format(column, v));
    }
    m_filling = wasFilling;
}

QVariantList Grid::rowValues(int row) const {
    QVariantList out;
    for (int c = 0; c < columnCount(); ++c)
        out << value(row, c);
    return out;
}

// Check cells read as "[x]" or "[ ]", since their text is empty.
QString Grid::displayText(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    if (!it) return {};
    if (m_columns.at(static_cast<size_t>(column)).kind == GridColumn::Kind::Check)
        return it->checkState() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    return it->text();
}

void Grid::setRowColours(int row, const QColor& text, const QColor& background) {
    for (int c = 0; c < columnCount(); ++c)
        setCellColours(row, c, text, background);
}

// An invalid colour leaves that colour as it is, so text and background can be changed one at a
// time.
void Grid::setCellColours(int row, int column, const QColor& text, const QColor& background) {
    QTableWidgetItem* it = item(row, column);
    if (!it) return;
    const bool wasFilling = m_filling;
    m_filling = true;
    if (text.isValid()) it->setForeground(text);
    if (background.isValid()) it->setBackground(background);
    m_filling = wasFilling;
}

// The column and order are remembered so setRows re-sorts after a refill and a heading click can
// flip the order.
void Grid::sortBy(int column, Qt::SortOrder order) {
    if (column < 0 || column >= columnCount()) return;
    m_sortColumn = column;
    m_sortOrder = order;
    const bool wasFilling = m_filling;
    m_filling = true;
    sortItems(column, order);
    m_filling = wasFilling;
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(column, order);
}

// Needs both the column's editable flag and, when a gate is set, the gate's consent for that cell.
bool Grid::canEdit(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return false;
    return m_columns.at(static_cast<size_t>(column)).editable && (!m_gate || m_gate(row, column));
}

// Turns trimmed text into the column's kind. Text that cannot be read as a number, date or bool
// gives an empty QVariant, which editCell refuses; text columns get the typed text untrimmed.
QVariant Grid::parseValue(int column, const QString& typed) const {
    if (column < 0 || column >= columnCount()) return {};
    const QString text = typed.trimmed();
    switch (m_columns.at(static_cast<size_t>(column)).kind) {
    case GridColumn::Kind::Number: {
        const auto n = readNumber(text);
        return n ? QVariant(*n) : QVariant();
    }
    case GridColumn::Kind::Date: {
        const QDate d = readDate(text);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case GridColumn::Kind::Check: {
        const auto b = readBool(text);
        return b ? QVariant(*b) : QVariant();
    }
    case GridColumn::Kind::Text:
        break;
    }
    return typed;
}

// Boxes go to the Ui that was set, else to defaultUi.
core::Ui& Grid::ui() const {
    return m_ui ? *m_ui : defaultUi();
}

// Steps run in order: permission, parsing of typed text for non-text columns, the checks for the
// column's kind, the custom check, storing, signals. Only an out-of-range number or a text misfit
// shows a box; other refusals are silent. Example: bounds 0 to 100 and 150 typed show "<heading>:
// fuera de rango (de 0 a 100)". Returns true only when the value is stored.
bool Grid::editCell(int row, int column, const QVariant& typed) {
    if (!canEdit(row, column)) return false;
    const GridColumn& col = m_columns.at(static_cast<size_t>(column));
    QVariant v = typed;
    if (v.typeId() == QMetaType::QString && col.kind != GridColumn::Kind::Text)
        v = parseValue(column, v.toString());
    switch (col.kind) {
    case GridColumn::Kind::Number: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok || !std::isfinite(d)) return false;
        if ((col.minimum && d < *col.minimum) || (col.maximum && d > *col.maximum)) {
            QString bounds;
            if (col.minimum && col.maximum)
                bounds = QStringLiteral("de %1 a %2")
                             .arg(QString::number(*col.minimum), QString::number(*col.maximum));
            else if (col.minimum)
                bounds = QStringLiteral("mínimo %1").arg(QString::number(*col.minimum));
            else
                bounds = QStringLiteral("máximo %1").arg(QString::number(*col.maximum));
            ui().stopBox(QStringLiteral("%1: fuera de rango (%2)").arg(col.heading, bounds));
            return false;
        }
        v = d;
        break;
    }
    case GridColumn::Kind::Date:
        if (!v.toDate().isValid()) return false;
        v = v.toDate();
        break;
    case GridColumn::Kind::Check:
        // Text that could not be read as a bool arrives here as an empty QVariant and is refused.
        if (!v.isValid()) return false;
        v = v.toBool();
        break;
    case GridColumn::Kind::Text:
        v = v.toString();
        // The reason textMisfit gives is shown as it is, and the value is refused.
        if (const auto why = core::textMisfit(col.heading, v.toString(), col.maxLength)) {
            ui().stopBox(*why);
            return false;
        }
        break;
    }
    // The custom check sees the converted value and may refuse it without any message.
    if (m_check && !m_check(row, column, v)) return false;
    setValue(row, column, v);
    // For check columns checkToggled comes before cellEdited.
    if (col.kind == GridColumn::Kind::Check) Q_EMIT checkToggled(row, column, v.toBool());
    Q_EMIT cellEdited(row, column);
    return true;
}

// Programmatic changes are wrapped in m_filling and editor commits go through editCell, so only a
// user's click on a check box gets past these tests.
void Grid::onItemChanged(QTableWidgetItem* it) {
    if (m_filling) return;
    const int column = it->column();
    if (m_columns.at(static_cast<size_t>(column)).kind != GridColumn::Kind::Check) return;
    const bool now = it->checkState() == Qt::Checked;
    const bool before = it->data(kValueRole).toBool();
    if (now == before) return;
    // The click is only a request: put the box back and let the checks decide.
    m_filling = true;
    it->setCheckState(before ? Qt::Checked : Qt::Unchecked);
    m_filling = false;
    editCell(it->row(), column, now);
}

// Returns -1 whenever nothing is selected, even if a current cell remains.
int Grid::selectedRow() const {
    if (!selectionModel()->hasSelection()) return -1;
    return currentRow();
}

// Any row outside the table, -1 included, clears both the selection and the current item.
// Otherwise the current cell goes to the first visible column, or to the last column if all are
// hidden; the row is then selected and scrolled into view.
void Grid::setSelectedRow(int row) {
    if (row < 0 || row >= rowCount()) {
        clearSelection();
        setCurrentItem(nullptr);
        return;
    }
    int column = 0;
    while (column < columnCount() - 1 && isColumnHidden(column))
        ++column;
    setCurrentCell(row, column);
    selectRow(row);
    if (QTableWidgetItem* it = item(row, column)) scrollToItem(it);
}

// The grid owns the action, and it shows in the context menu because of the ActionsContextMenu
// policy; an empty function does nothing.
QAction* Grid::addMenuEntry(const QString& caption, std::function<void()> action) {
    auto* a = new QAction(caption, this);
    connect(a, &QAction::triggered, this, [fn = std::move(action)] {
        if (fn) fn();
    });
    addAction(a);
    return a;
}

void Grid::addMenuSeparator() {
    auto* a = new QAction(this);
    a->setSeparator(true);
    addAction(a);
}

void Grid::addExportEntries(const QString& title) {
    // Both write a workbook, which the desktop's spreadsheet and office programs open alike.
    auto exportAndOpen = [this, title] {
        const QString path = exportSpreadsheet(title);
        if (!path.isEmpty()) common::openWithDesktop(path);
    };
    addMenuEntry(QStringLiteral("Exportar a Excel"), exportAndOpen);
    addMenuEntry(QStringLiteral("Exportar a OpenOffice"), exportAndOpen);
}

// Matches the caption with '&' mnemonic markers removed, skipping separators; the first match
// wins.
QAction* Grid::menuEntry(const QString& caption) const {
    const auto entries = actions();
    for (QAction* a : entries)
        if (!a->isSeparator() && a->text().remove(QLatin1Char('&')) == caption) return a;
    return nullptr;
}

// Exports only visible columns, in table order, with stored values rather than shown text. The
// name is the safe title (or "grilla") plus a timestamp, put in the export folder or the temporary
// folder. If that file exists, _2, _3 and so on are tried. Returns the written path, or empty text
// after a stop box.
QString Grid::exportSpreadsheet(const QString& title) {
    QStringList headers;
    std::vector<int> shown;
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c)) {
            headers << m_columns.at(static_cast<size_t>(c)).heading;
            shown.push_back(c);
        }
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<size_t>(rowCount()));
    for (int r = 0; r < rowCount(); ++r) {
        QVariantList row;
        for (int c : shown)
            row << value(r, c);
        rows.push_back(std::move(row));
    }
    const QDir folder(m_exportFolder.isEmpty() ? QDir::tempPath() : m_exportFolder);
    const QString base = common::safeFileName(title, QStringLiteral("grilla")) + QLatin1Char('_') +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString path = folder.filePath(base + QStringLiteral(".xlsx"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path =
            folder.filePath(base + QLatin1Char('_') + QString::number(n) + QStringLiteral(".xlsx"));
    common::SheetError error;
    const QString written = common::writeWorkbook(headers, rows, path, title, &error);
    if (written.isEmpty()) common::showSheetError(ui(), error);
    return written;
}

} // namespace window
