/*
 * Runs the help key: when the field being typed has a non-blank name and is not a date field, it
 * looks up a selection list in the session's screen registry by a key worked out from the field
 * name and runs it. While the list runs, F1 is unbound, the console screen is saved, and any work
 * table passed in keeps its order and position. The key last pressed is returned whether or not a
 * list ran.
 */
#include "common/screens/help.h"

#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/core/work_table.h"
#include "common/screens/screen_registry.h"

#include <optional>

namespace common {

namespace {

// Unbinds F1 (a screen's and the program's) for a scope and binds it again afterwards.
class HelpKeyOff {
public:
    // Both F1 handlers are taken before unbinding so the destructor can bind them again; one that
    // was empty stays unbound.
    explicit HelpKeyOff(console::Keyboard& kb)
        : m_kb(kb), m_screen(kb.screenHandler(console::key::F1)),
          m_global(kb.globalHandler(console::key::F1)) {
        kb.unsetKey(console::key::F1);
        kb.setGlobalKey(console::key::F1, {});
    }
    ~HelpKeyOff() {
        if (m_screen) m_kb.setKey(console::key::F1, std::move(m_screen));
        if (m_global) m_kb.setGlobalKey(console::key::F1, std::move(m_global));
    }
    HelpKeyOff(const HelpKeyOff&) = delete;
    HelpKeyOff& operator=(const HelpKeyOff&) = delete;

private:
    console::Keyboard& m_kb;
    console::Keyboard::Handler m_screen;
    console::Keyboard::Handler m_global;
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

// Example: " cProducto" becomes "CPRODUCTO", which starts with C and ends with PRODUCTO, giving
// "PRODUCTO". The first key in keys() that matches as a suffix wins.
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
    // The guards are destroyed in reverse order: the table is restored first, then the screen,
    // then F1.
    const HelpKeyOff helpOff(kb);
    const console::ScopedScreen screen(con); // also the colours and the cursor and its shape
    const TableStateGuard tableState(table);
    // For date fields and blank names no list runs, yet the last key is still returned.
    if (!fieldName.trimmed().isEmpty() && !isDateField) {
        const ScreenRegistry* screens = s.screens();
        // A copy: the list may register others while it runs.
        const ScreenRegistry::MenuStart list =
            screens ? screens->helpList(HelpLists::keyFor(fieldName)) : nullptr;
        if (list) list(con, s);
    }
    return kb.lastKey();
}

void helpKey(console::Console& con, Session& s) {
    const console::Keyboard& kb = con.keyboard();
    ORVAN_HELP(con, s, kb.currentField(), kb.currentFieldIsDate());
}

} // namespace common
