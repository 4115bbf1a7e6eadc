#pragma once

#include "common/console/colors.h"
#include "common/core/picture.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

namespace console {

class Console;
class Form;

// One field of an input form: a label at (row, col), the value right after it (or where at()
// puts it), a kind (text, number, date, logical "S"/"N") and a picture. Set up with the chained
// setters, e.g.
//   form.text("NOMBRE", 10, 24, "Nombre :", name).length(40)
//       .check([&](Form& f) { return !f.text("NOMBRE").trimmed().isEmpty() ||
//                                    MSGBOX2(con, "Nombre no puede quedar vacío"); });
class FormField {
public:
    using Kind = core::ValueKind;
    // Whether the field is edited (false: shown and skipped).
    using Condition = std::function<bool(Form&)>;
    // Run when the field is left with anything but Esc; false keeps the cursor in the field.
    using Check = std::function<bool(Form&)>;
    // Run as the cursor enters the field; false skips the field.
    using EnterHook = std::function<bool(Form&)>;
    // Run after the check passed (a name drawn beside a code).
    using Hook = std::function<void(Form&)>;

    const QString& name() const { return m_name; }
    Kind kind() const { return m_kind; }
    const QString& label() const { return m_label; }
    int labelRow() const { return m_row; }
    int labelCol() const { return m_col; }
    int row() const { return m_fieldRow; }
    int col() const { return m_fieldCol; }
    const core::Picture& picture() const { return m_picture; }
    // Characters the value holds while edited, and columns it takes on the screen (fewer for a
    // scrolling text).
    int length() const;
    int width() const;

    // The value. A text reads at its full length (callers trim); the other readers give the
    // value of their own kind and a blank value for another kind.
    QString text() const;
    double number() const;
    QDate date() const;
    bool logical() const;
    // What the field shows when it is not being typed.
    QString displayText() const;

    void setText(const QString& value) { m_value = value; }
    void setNumber(double value) { m_value = value; }
    void setDate(const QDate& value) { m_value = value; }
    void setLogical(bool value) { m_value = value; }

    // Where the value goes when not one blank after the label.
    FormField& at(int row, int col);
    // Characters of a text field without a mask (by default the starting value's); a mask
    // sets its own.
    FormField& length(int characters);
    // Digits and decimals of a number field without a mask (by default 10 and 0).
    FormField& digits(int width, int decimals = 0);
    FormField& check(Check check);
    FormField& activeWhen(Condition condition);
    // Edited or only shown, for the whole run.
    FormField& active(bool active);
    // The hook may return nothing (the field is always edited) or a bool (false skips it).
    template <class F> FormField& onEnter(F hook) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, Form&>>) {
            m_onEnter = [h = std::move(hook)](Form& form) mutable {
                h(form);
                return true;
            };
        } else {
            m_onEnter = std::move(hook);
        }
        return *this;
    }
    FormField& afterCheck(Hook hook);
    // A block cursor in this field even when not inserting.
    FormField& blockCursor(bool block = true);

private:
    friend class Form;
    using Value = std::variant<QString, double, QDate, bool>;

    FormField(Form& form, const QString& name, Kind kind, int row, int col, const QString& label,
              Value value, const QString& picture);
    // The picture a number is shown and read with: the field's, with a mask made from its digits
    // when it has none.
    const core::Picture& numberPicture() const { return m_numberPicture; }
    // The text being typed, from the value.
    QString editBuffer() const;
    void placeField();

    Form* m_form;
    QString m_name;
    Kind m_kind;
    int m_row;
    int m_col;
    int m_fieldRow = 0;
    int m_fieldCol = 0;
    bool m_placed = false;
    QString m_label;
    core::Picture m_picture;
    core::Picture m_numberPicture;
    int m_length = 0;
    int m_digits = 10;
    int m_decimals = 0;
    Value m_value;
    Value m_start;
    Check m_check;
    Condition m_condition;
    EnterHook m_onEnter;
    Hook m_afterCheck;
    bool m_blockCursor = false;
    bool m_passed = false;
};

// An input form on the text screen. Fields are edited in the order they were added:
//   Enter and Down go to the next active field (Enter on the last one ends the form), Up to the
//   previous one; PgDn and Ctrl+W end the form, Esc abandons it and puts every value back. A
//   field is left only with those keys, never by typing it full. Left, Right, Home, End,
//   Backspace and Del edit inside the field; Ins switches between inserting and typing over.
// A check runs whenever a field is left with anything but Esc. Ending with PgDn or Ctrl+W also
// runs the checks of the active fields that have not passed theirs yet, so a form cannot be
// ended with a required field left blank; the first that fails takes the cursor.
// Characters the company tables cannot store (line drawing, most symbols beyond the Windows
// Western set, emoji) are refused with the refusal tone.
// "@K" empties the field on the first key that is not a movement key; a number field is emptied
// by the first character typed before the cursor moves, so typing replaces the number.
// Colours: labels in the standard colour, the field being typed in the enhanced colour and the
// other fields in the unselected colour (slot 5), taken from the console when the form is drawn
// unless colors() gives others. The help key (F1) sees the current field's name through the
// keyboard's currentField(), or goes to the form's own help callback when one is set.
class Form {
public:
    explicit Form(Console& con);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;
    ~Form();

    FormField& text(const QString& name, int row, int col, const QString& label,
                    const QString& value, const QString& picture = QString());
    FormField& number(const QString& name, int row, int col, const QString& label, double value,
                      const QString& picture = QString());
    FormField& date(const QString& name, int row, int col, const QString& label,
                    const QDate& value);
    FormField& logical(const QString& name, int row, int col, const QString& label, bool value);

    Form& colors(Attr label, Attr active, Attr inactive);
    // A colour string over the console's colours: slots 1 (labels), 2 (the field being typed)
    // and 5 (the other fields).
    Form& colors(const QString& colours);
    // A block cursor in every field.
    Form& blockCursor(bool block = true);
    // Whether typing inserts when the form starts (Ins switches it while the form runs).
    Form& insertMode(bool insert);
    // The help key while the form runs, called with the current field's name.
    Form& onHelp(std::function<void(Form&, const QString& field)> help);

    // Labels and values, nothing edited (a form that is only shown).
    void draw();
    // Draws the form and edits it from the first active field (or the field named); true unless
    // it was left with Esc.
    bool run(const QString& startField = QString());

    bool escaped() const { return m_escaped; }
    // Whether a value differs from what it was when run() started.
    bool changed() const;
    // The key that ended the form (Enter, PgDn, Ctrl+W or Esc).
    int exitKey() const { return m_exitKey; }
    // While a check runs: the key that is leaving the field.
    int leavingKey() const { return m_leavingKey; }

    FormField& field(const QString& name);
    const FormField& field(const QString& name) const;
    bool hasField(const QString& name) const;
    // The field the cursor is in (the first field before run()).
    FormField& current();
    int fieldCount() const { return int(m_fields.size()); }
    FormField& fieldAt(int index) { return *m_fields.at(std::size_t(index)); }

    QString text(const QString& name) const { return field(name).text(); }
    double number(const QString& name) const { return field(name).number(); }
    QDate date(const QString& name) const { return field(name).date(); }
    bool logical(const QString& name) const { return field(name).logical(); }
    // Shows a field's value again after a hook or the caller changed it.
    void redraw(const QString& name);

    Console& console() { return m_con; }
    bool inserting() const { return m_insert; }

private:
    FormField& add(std::unique_ptr<FormField> field);
    Attr labelAttr() const;
    Attr activeAttr() const;
    Attr inactiveAttr() const;
    void drawField(const FormField& field, bool active);
    bool isActive(int index);
    // Edits one field until it is left; the key that left it.
    int edit(FormField& field);
    // Reads the typed text back into the value; false (with a message) when it is not a value.
    bool store(FormField& field, const QString& buffer);
    bool runCheck(FormField& field, int leavingKey);
    // After PgDn or Ctrl+W: the index of the first active field whose check fails, or -1.
    int firstFailing();
    void showCursor(const FormField& field, int column);

    Console& m_con;
    std::vector<std::unique_ptr<FormField>> m_fields;
    std::optional<ColorSet> m_colors;
    std::function<void(Form&, const QString&)> m_help;
    int m_current = 0;
    int m_exitKey = 0;
    int m_leavingKey = 0;
    bool m_escaped = false;
    bool m_blockCursor = false;
    bool m_insert = false;
};

} // namespace console
