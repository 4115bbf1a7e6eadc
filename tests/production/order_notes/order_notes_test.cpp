/*
 * Tests the order-note helpers: the lookups that turn a priority letter or a state code into a
 * name, and PEDIDO_COMPLETO, which decides whether a note has nothing pending and, if so, marks it
 * completed. Before each test the Completion fixture empties pedidoc and pedidoi. It then builds
 * notes with a chosen state and items through note(), and reads the stored state back through
 * state(). Each completion case checks the return value, the state after the call and the message
 * box text together. The last test cuts the session to check that a failed check leaves the state
 * unchanged.
 */
#include "common/sql/sql.h"
#include "production/order_notes/order_notes.h"
#include "support/db_fixture.h"

using namespace production;
using sql::Sql;

namespace {

TEST(OrderNoteNames, PrioritiesAndStates) {
    // The names are padded to one width, and both an empty letter and an unknown one give
    // "-ERROR-".
    const std::vector<std::pair<const char*, const char*>> priorities{
        {"U", "URGENTE"}, {"A", " ALTA  "}, {"M", " MEDIA "}, {"B", " BAJA  "},
        {"", "-ERROR-"},  {"X", "-ERROR-"}};
    for (const auto& [letter, name] : priorities)
        EXPECT_EQ(NOMBREPRIORIDAD(QString::fromLatin1(letter)), QString::fromLatin1(name)) << letter;
    // State names are padded with trailing spaces to a single width, and a code with no name, such
    // as "7", falls back to "Desconocido".
    EXPECT_EQ(noteStateName(QStringLiteral("1")), QStringLiteral("No enviado a Producción  "));
    EXPECT_EQ(noteStateName(QStringLiteral("5")), QStringLiteral("Ped. con entrega completa"));
    EXPECT_EQ(noteStateName(QStringLiteral("7")), QStringLiteral("Desconocido              "));
}

class Completion : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // Clearing both tables leaves the notes built by note() as the only data the completion
        // check can see.
        exec("delete from pedidoc");
        exec("delete from pedidoi");
    }
    // A note in the state with items (asked, delivered, suspended).
    struct Item {
        double requested;
        double delivered;
        bool suspended;
    };
    // Inserts the header with the given state and takes its number from lastInsertId. It then adds
    // one pedidoi row per item, with sales dates 2026-12-10, 11 and so on from the counter k, and
    // returns the note number.
    int note(const char* state, const std::vector<Item>& items) {
        exec(Sql("insert into pedidoc (f_emision, c_estado) values ('2026-12-01',")
             << sql::text(QString::fromLatin1(state)) << ")");
        const int n = static_cast<int>(db().lastInsertId());
        int k = 0;
        for (const Item& i : items)
            exec(Sql("insert into pedidoi (n_pedido, codi_prod, solicitado, ent_produc, suspendido, "
                     "f_ventas) values (")
                 << n << ",'LAD000001'," << i.requested << "," << i.delivered << ","
                 << sql::boolean(i.suspended) << ",'2026-12-" << 10 + k++ << "')");
        return n;
    }
    QString state(int n) {
        // The stored state is trimmed so that it compares equal to a bare code such as "5".
        return db().run(Sql("select c_estado from pedidoc where n_pedido=") << n).value(1).trimmed();
    }
};

TEST_F(Completion, OnlyASentNoteWithNothingPendingIsCompleted) {
    struct Case {
        const char* what;
        const char* state;
        std::vector<Item> items;
        bool completed;
        const char* after;
    };
    // In "delivered", 6 delivered against 5 asked still leaves nothing pending. In "short but
    // suspended", the suspended line with 0 of 5 delivered does not hold the note back, so it
    // moves to "5". Notes in "1" or already in "5" are left as they are, and the call returns
    // false.
    const std::vector<Case> cases{
        {"delivered", "3", {{10, 10, false}, {5, 6, false}}, true, "5"},
        {"partly delivered", "4", {{10, 10, false}, {5, 4, false}}, false, "4"},
        {"short but suspended", "3", {{10, 10, false}, {5, 0, true}}, true, "5"},
        {"still being edited", "1", {{10, 10, false}}, false, "1"},
        {"already complete", "5", {{10, 10, false}}, false, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int n = note(c.state, c.items);
        // Clearing ui before each call lets each case see only its own message box.
        ui.clear();
        EXPECT_EQ(PEDIDO_COMPLETO(*session, n, true), c.completed);
        EXPECT_EQ(state(n), QString::fromLatin1(c.after));
        EXPECT_EQ(ui.texts(QStringLiteral("msgBox")),
                  c.completed ? QStringList{QStringLiteral(
                                    "ATENCION: El sistema registrará el pedido como cumplido")}
                              : QStringList{});
    }
    // Without the message flag the note is completed silently.
    const int n = note("3", {{1, 1, false}});
    ui.clear();
    EXPECT_TRUE(PEDIDO_COMPLETO(*session, n, false));
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Completion, AFailedCheckNeverCompletesTheNote) {
    const int n = note("3", {{10, 10, false}});
    // Disconnecting makes the check fail. The state is then read through a new connection because
    // the session's connection is down.
    session->disconnect();
    EXPECT_FALSE(PEDIDO_COMPLETO(*session, n, true));
    EXPECT_EQ(ui.texts(QStringLiteral("alert")),
              QStringList{QStringLiteral("Error: No se puede registrar pedido como completo")});
    EXPECT_EQ(newConnection()->run(Sql("select c_estado from pedidoc where n_pedido=") << n)
                  .value(1)
                  .trimmed(),
              QStringLiteral("3"));
}

} // namespace
