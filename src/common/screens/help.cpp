#include "screens/help.h"

#include "console/console.h"
#include "console/keys.h"
#include "core/work_table.h"

#include <QHash>
#include <optional>

namespace common {

namespace {

QHash<QString, HelpLists::List>& registry() {
    static QHash<QString, HelpLists::List> lists;
    return lists;
}

// Unbinds F1 for a scope and binds it again afterwards.
class HelpKeyOff {
public:
    explicit HelpKeyOff(console::Keyboard& kb) : m_kb(kb), m_handler(kb.handler(console::key::F1)) {
        kb.unsetKey(console::key::F1);
    }
    ~HelpKeyOff() {
        if (m_handler) m_kb.setKey(console::key::F1, std::move(m_handler));
    }
    HelpKeyOff(const HelpKeyOff&) = delete;
    HelpKeyOff& operator=(const HelpKeyOff&) = delete;

private:
    console::Keyboard& m_kb;
    console::Keyboard::Handler m_handler;
};

// Puts a work table's order and position back.
class TableStateGuard {
public:
    explicit TableStateGuard(core::WorkTable* table) : m_table(table) {
        if (m_table) m_state = m_table->state();
    }
    ~TableStateGuard() {
        if (m_table) m_table->restore(m_state);
    }
    TableStateGuard(const TableStateGuard&) = delete;
    TableStateGuard& operator=(const TableStateGuard&) = delete;

private:
    core::WorkTable* m_table;
    core::WorkTable::State m_state;
};

} // namespace

const QStringList& HelpLists::keys() {
    static const QStringList k = {
        QStringLiteral("RUT"),    QStringLiteral("PRODUCTO"),    QStringLiteral("ENSAYO"),
        QStringLiteral("INSUMO"), QStringLiteral("CXACTIVIDAD"), QStringLiteral("CXDIFICULTAD"),
    };
    return k;
}

bool HelpLists::add(const QString& key, List list) {
    if (!keys().contains(key) || !list) return false;
    registry().insert(key, std::move(list));
    return true;
}

void HelpLists::remove(const QString& key) {
    registry().remove(key);
}

bool HelpLists::has(const QString& key) {
    return registry().contains(key);
}

QString HelpLists::keyFor(const QString& fieldName) {
    const QString name = fieldName.trimmed().toUpper();
    if (!name.startsWith(u'C')) return {};
    for (const QString& key : keys())
        if (name.endsWith(key)) return key;
    return {};
}

int ORVAN_HELP(console::Console& con, Session& s, const QString& fieldName, bool isDateField,
               core::WorkTable* table) {
    console::Keyboard& kb = con.keyboard();
    const HelpKeyOff helpOff(kb);
    const console::ScopedScreen screen(con); // also the colours and the cursor and its shape
    const TableStateGuard tableState(table);
    if (!fieldName.trimmed().isEmpty() && !isDateField) {
        const auto it = registry().constFind(HelpLists::keyFor(fieldName));
        if (it != registry().constEnd()) {
            const HelpLists::List list = *it; // the list may register others while it runs
            list(con, s);
        }
    }
    return kb.lastKey();
}

void helpKey(console::Console& con, Session& s) {
    const console::Keyboard& kb = con.keyboard();
    ORVAN_HELP(con, s, kb.currentField(), kb.currentFieldIsDate());
}

} // namespace common
