/*
 * Tests PickList, a scrolling list of numbered lines inside a screen region. It checks how the
 * current entry moves past lines marked unselectable and how entries are coloured. It also checks
 * which events the handler hears, and that the handler's reply keeps the list open, closes it, or
 * redraws it after a line changes. run returns the chosen entry or 0. A handler or picker can push
 * keys back to the keyboard, and these drive a form that is waiting outside it.
 */
#include "common/console/form.h"
#include "common/console/keys.h"
#include "common/console/pick_list.h"
#include "console_test_support.h"

using namespace console;
using Mode = PickList::Mode;
using Reply = PickList::Reply;

namespace {

class PickLists : public ConsoleTest {
protected:
    // The three attributes below are the ones the tests expect for the first, second and fifth
    // entries of this colour string.
    void SetUp() override { con.setColor(u"w/n,+w/r,,,+bg/n"); }
    const Attr normal{White, Black};
    const Attr highlight{BrightWhite, Red};
    const Attr unselectable{BrightCyan, Black};
};

// A permission list: section lines cannot be selected; Enter toggles a yes/no line and edits a
// warehouse list in place; Esc closes.
TEST_F(PickLists, SectionLinesAreSkippedAndLinesAreEditedInPlace) {
    const QStringList lines = {
        QStringLiteral("-"),
        QStringLiteral("==> VENTAS"),
        QStringLiteral("Ver cuentas corrientes......> Acceso :NO"),
        QStringLiteral("Ver condiciones de venta....> Acceso :NO"),
        QStringLiteral("-"),
        QStringLiteral("==> AJUSTES DE STOCK"),
        QStringLiteral("Agregar ajustes de stock....> Bodegas:1,3"),
    };
    // Rows 5 to 9 give five rows for seven lines, so the last line only shows after scrolling.
    // Entries are numbered from 1.
    PickList list(con, 5, 1, 9, 60);
    list.lines(lines);
    // Entries 1, 2, 5 and 6 become unselectable, which leaves 3, 4 and 7 to move between.
    for (int entry = 1; entry <= list.count(); ++entry)
        list.setSelectable(entry, !list.line(entry).startsWith(u'-') &&
                                      !list.line(entry).startsWith(QStringLiteral("==>")));

    std::vector<Mode> heard;
    list.handler([&](PickList& l, const PickList::Event& e) {
        heard.push_back(e.mode);
        if (e.mode != Mode::Key) return Reply::Continue;
        if (e.key == key::Esc) return Reply::Close;
        if (e.key != key::Enter) return Reply::Continue;
        QString text = l.line(e.entry);
        // The value starts two characters after the '>'. In "Agregar ajustes de stock....>
        // Bodegas:1,3" the '>' is at index 28, so value is 30, "Bodegas:" fills 30 to 37, and the
        // list starts at index 38.
        const int value = int(text.indexOf(u'>')) + 2;
        if (text.mid(value, 8) == u"Acceso :") {
            text = text.left(value + 8) + (text.endsWith(QStringLiteral("SI")) ? u"NO" : u"SI");
        } else {
            // The warehouse list, typed on the line itself.
            Form form(con);
            // Column 1 + 38 puts the field exactly over the warehouse list, because the pick list
            // starts at screen column 1.
            form.text(QStringLiteral("BODEGAS"), l.screenRow(), 1 + value + 8, QString(),
                      text.mid(value + 8), QStringLiteral("@S10"))
                .length(30);
            // If the form is abandoned, the line is left unchanged and no redraw is asked for.
            if (!form.run()) return Reply::Continue;
            text = text.left(value + 8) + form.text(QStringLiteral("BODEGAS")).trimmed();
        }
        l.setLine(e.entry, text);
        // Rebuild makes the list redraw so the changed line shows.
        return Reply::Rebuild;
    });

    script.check([&] {
        EXPECT_EQ(list.current(), 3);
        EXPECT_EQ(con.attrAt(5, 1), unselectable);
        EXPECT_EQ(con.attrAt(6, 1), unselectable);
        EXPECT_EQ(con.attrAt(7, 1), highlight);
        EXPECT_EQ(con.attrAt(8, 1), normal);
    });
    // Down moves from 3 to 4, and Enter toggles its NO to SI. The next Down skips both section
    // lines and reaches entry 7 on row 9.
    script.type(u"{Down}{Enter}{Down}");
    script.check([&] {
        // Past both section lines onto the last line, which scrolled into view.
        EXPECT_EQ(list.current(), 7);
        EXPECT_EQ(con.text(9, 1, 41), QStringLiteral("Agregar ajustes de stock....> Bodegas:1,3"));
        EXPECT_EQ(con.attrAt(9, 1), highlight);
    });
    // Down on the last selectable entry sends a BottomHit event. End and ",12" append to the
    // warehouse list. Up skips back to entry 4, and Esc makes run return 0.
    script.type(u"{Down}{Enter}{End},12{Enter}{Up}{Esc}");

    EXPECT_EQ(list.run(), 0);
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(list.line(4), QStringLiteral("Ver condiciones de venta....> Acceso :SI"));
    EXPECT_EQ(list.line(7), QStringLiteral("Agregar ajustes de stock....> Bodegas:1,3,12"));
    EXPECT_EQ(list.current(), 4);
    EXPECT_EQ(heard, (std::vector<Mode>{Mode::Idle, Mode::Key, Mode::Idle, Mode::BottomHit,
                                        Mode::Key, Mode::Idle, Mode::Key}));
}

TEST_F(PickLists, AHandlerHearsAPushedBlankFirstAndClosesOnItsKey) {
    PickList list(con, 10, 36, 13, 98);
    list.lines(
        {QStringLiteral("    1001 a"), QStringLiteral("    1002 b"), QStringLiteral("    1003 c")});
    bool confirmed = false;
    int summaries = 0;
    list.handler([&](PickList&, const PickList::Event& e) {
        ++summaries; // the summary box is drawn after every key
        if (e.key == key::F8) {
            confirmed = true;
            return Reply::Close;
        }
        return e.key == key::Esc ? Reply::Close : Reply::Continue;
    });
    // The pushed Space is read before any scripted key, so by the first script wait the handler
    // has already been called once. Down and F8 bring the count to three.
    con.keyboard().push(key::Space);
    script.check([&] { EXPECT_EQ(summaries, 1); });
    script.type(u"{Down}{F8}");
    EXPECT_EQ(list.run(), 0);
    EXPECT_TRUE(confirmed);
    EXPECT_EQ(summaries, 3);
    EXPECT_EQ(list.current(), 2);
}

// The priority picker of a form: Enter takes the value and pushes Enter, which accepts the field;
// Esc pushes Esc, which abandons the whole form.
TEST_F(PickLists, KeysPushedByAPickerDriveTheFormThatOpenedIt) {
    const QStringList names = {QStringLiteral("URGENTE"), QStringLiteral(" ALTA  "),
                               QStringLiteral(" MEDIA "), QStringLiteral(" BAJA  ")};
    const QString letters = QStringLiteral("UAMB");
    auto makeForm = [&](Form& form) {
        form.text(QStringLiteral("PRIORIDAD"), 3, 40, QStringLiteral("Prioridad:"),
                  QStringLiteral("M"))
            .onEnter([&](Form& f) {
                PickList picker(con, 4, 53, 7, 61);
                picker.lines(names);
                // The start entry is the field's letter position plus one: "M" is at index 2 in
                // "UAMB", so the picker opens on entry 3, MEDIA.
                const int chosen =
                    picker.run(int(letters.indexOf(f.text(QStringLiteral("PRIORIDAD")))) + 1);
                if (chosen > 0) {
                    f.current().setText(letters.mid(chosen - 1, 1));
                    // The pushed Enter accepts the PRIORIDAD field for the form, which moves to
                    // OBS on row 4. A pushed Esc abandons the whole form instead.
                    con.keyboard().push(key::Enter);
                } else {
                    con.keyboard().push(key::Esc);
                }
            });
        form.text(QStringLiteral("OBS"), 4, 40, QStringLiteral("Obs:"), QString()).length(10);
    };

    Form form(con);
    makeForm(form);
    script.check([&] { EXPECT_EQ(con.attrAt(6, 53), highlight); }); // starts on MEDIA
    // Up moves from MEDIA to ALTA, so the field becomes "A".
    script.type(u"{Up}{Enter}");
    script.check([&] { EXPECT_EQ(con.row(), 4); });
    script.type(u"{Enter}");
    EXPECT_TRUE(form.run());
    EXPECT_EQ(form.text(QStringLiteral("PRIORIDAD")), QStringLiteral("A"));

    Form again(con);
    makeForm(again);
    // Picking is cancelled here, run returns 0, and the Esc it pushes makes the form report
    // escaped.
    script.type(u"{Down}{Esc}");
    EXPECT_FALSE(again.run());
    EXPECT_TRUE(again.escaped());
    EXPECT_TRUE(script.finished());
}

TEST_F(PickLists, WithoutAHandlerEnterChoosesAndALetterJumps) {
    PickList list(con, 2, 2, 4, 20);
    list.lines({QStringLiteral("Insumo"), QStringLiteral("Producto"), QStringLiteral("Actividad"),
                QStringLiteral("Proceso")});
    // 'p' jumps to Producto (2), and Down then gives Actividad (3). A second 'p' goes on to the
    // next line starting with p, Proceso (4). run(2) starts on entry 2, and Esc returns 0.
    script.type(u"p{Down}{Enter}");
    EXPECT_EQ(list.run(), 3);
    script.type(u"pp{Enter}");
    EXPECT_EQ(list.run(), 4);
    script.type(u"{Esc}");
    EXPECT_EQ(list.run(2), 0);
}

} // namespace
