#pragma once

#include "common/core/picture.h"
#include "common/core/ui_port.h"

#include <QColor>
#include <QTableWidget>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

namespace window {

struct GridColumn {
    enum class Kind { Text, Number, Date, Check };
    QString heading;
    int width = 80; // pixels
    Kind kind = Kind::Text;
    // Empty: numbers to the right, the rest to the left.
    Qt::Alignment alignment = {};
    bool hidden = false;
    // The display picture, as in "@E 999,999.99" or "@Z 9999".
    QString picture;
    // How a value is shown when a picture is not enough (it wins over the picture). Without
    // either: text as it is, numbers with the column's decimals, dates as dd/mm/yyyy.
    std::function<QString(const QVariant&)> display;
    bool editable = false;
    // Characters an editable text column takes: the width of the column it is saved to (0: any).
    // Only what the company tables can store is taken either way.
    int maxLength = 0;
    // Bounds and decimals of an editable number column.
    std::optional<double> minimum;
    std::optional<double> maximum;
    int decimals = 2;
};

// The grid of the window screens. Each cell keeps its value (number, date, text, or the state of
// a check box) and shows it through the column's picture; exports and sorting use the values.
class Grid : public QTableWidget {
    Q_OBJECT
public:
    explicit Grid(QWidget* parent = nullptr);

    void setColumns(std::vector<GridColumn> columns);
    const GridColumn& gridColumn(int column) const {
        return m_columns.at(static_cast<size_t>(column));
    }
    // The column with that heading, -1 when none.
    int columnOf(const QString& heading) const;

    int addRow(const QVariantList& values);
    // Fills the grid again. The row that was selected stays selected: the row with the same key
    // (see setKeyColumn), else the row at the same place. rowSelected follows.
    void setRows(const std::vector<QVariantList>& rows);
    void clearRows();
    QVariant value(int row, int column) const;
    // Sets a value from the program (no checks, no signals).
    void setValue(int row, int column, const QVariant& value);
    QVariantList rowValues(int row) const;
    QString displayText(int row, int column) const;
    bool isChecked(int row, int column) const { return value(row, column).toBool(); }

    // Colours; an invalid colour leaves that part as it is. Cell colours set after row colours
    // win over them.
    void setRowColours(int row, const QColor& text, const QColor& background = QColor());
    void setCellColours(int row, int column, const QColor& text,
                        const QColor& background = QColor());

    // Clicking a heading sorts by that column; clicking it again reverses the order.
    void setHeadingSort(bool on) { m_headingSort = on; }
    void sortBy(int column, Qt::SortOrder order);

    // Which cells of the editable columns may change now (for example only pending rows).
    using EditGate = std::function<bool(int row, int column)>;
    // The check of a new value; false refuses it (the check shows its own message).
    using CellCheck = std::function<bool(int row, int column, const QVariant& value)>;
    void setEditGate(EditGate gate) { m_gate = std::move(gate); }
    void setCellCheck(CellCheck check) { m_check = std::move(check); }
    bool canEdit(int row, int column) const;
    // Puts a value into a cell as the user would: the cell must be editable, a number within the
    // column's bounds, a date valid, and the check must accept it. Emits checkToggled for a
    // check box, then cellEdited. False when refused.
    bool editCell(int row, int column, const QVariant& value);
    // Text as typed read as a value of the column's kind (numbers with "." or ",", dates
    // dd/mm/yyyy, check boxes S/N, 1/0, si/no, x); an invalid value when it does not read.
    QVariant parseValue(int column, const QString& text) const;

    // -1 when no row is selected.
    int selectedRow() const;
    void setSelectedRow(int row);
    void setKeyColumn(int column) { m_keyColumn = column; }

    // The context menu: the screen's entries, separators, and the two export entries.
    QAction* addMenuEntry(const QString& caption, std::function<void()> action);
    void addMenuSeparator();
    void addExportEntries(const QString& title);
    // The entry with that caption ("&" ignored), or null.
    QAction* menuEntry(const QString& caption) const;

    // Where exports are written (default: the system's temporary folder) and where their
    // failures are shown.
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }
    void setUi(core::Ui& ui) { m_ui = &ui; }
    // Where the grid's messages go: the port set, else the windows' own boxes.
    core::Ui& ui() const;
    // Writes the visible columns of every row, in the order shown, into a new workbook named
    // after the title, and returns its path (empty after a stop box when it fails).
    QString exportSpreadsheet(const QString& title);

Q_SIGNALS:
    void cellEdited(int row, int column);
    void checkToggled(int row, int column, bool checked);
    void rowSelected(int row); // -1 when none

private:
    QTableWidgetItem* makeItem(int column, const QVariant& value) const;
    QString format(int column, const QVariant& value) const;
    void onItemChanged(QTableWidgetItem* item);

    std::vector<GridColumn> m_columns;
    std::vector<core::Picture> m_pictures;
    EditGate m_gate;
    CellCheck m_check;
    bool m_headingSort = false;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_keyColumn = -1;
    bool m_filling = false;
    QString m_exportFolder;
    core::Ui* m_ui = nullptr;
};

} // namespace window
