/*
 * Builds and runs text-screen input forms: Form owns its FormFields, draws their labels and
 * values, and run() moves the cursor between active fields while edit() handles the keys inside
 * one field. Each field keeps its value in a variant, turns it into an edit buffer to be typed
 * over, and store() reads the buffer back through the field's picture when the field is left.
 * Checks run on leaving a field and, for PgDn or Ctrl+W, on every active field not yet passed.
 * run() records each field's starting value so that Esc can restore them and changed() can compare
 * against them, and FormScope puts back the cursor and the keyboard's field name however run()
 * ends.
 */
#include "common/console/form.h"

#include "common/console/console.h"
#include "common/console/keys.h"
#include "common/console/primitives.h"
#include "common/core/text.h"

#include <algorithm>
#include <stdexcept>

namespace console {

namespace {

using Kind = core::ValueKind;

// The same picture with another mask: a number field without a mask is edited in one made from
// its digits.
core::Picture withMask(const core::Picture& p, const QString& mask) {
    // The flags are rebuilt in front of the new mask, e.g. a picture with a decimal comma and
    // blank-when-zero becomes "@EZ " plus the mask; with no flags the bare mask is parsed.
    QString flags;
    if (p.decimalComma()) flags += u'E';
    if (p.blankWhenZero()) flags += u'Z';
    if (p.clearOnFirstKey()) flags += u'K';
    if (p.upperCase()) flags += u'!';
    return core::Picture::parse(flags.isEmpty() ? mask : u'@' + flags + u' ' + mask);
}

// Puts back the cursor, the help binding and the keyboard's field name when a form ends, also
// when a key script or the orderly exit ends it by throwing.
class FormScope {
public:
    // Captures the cursor and the keyboard's current field at construction, so the state from
    // before the form is what gets restored.
    explicit FormScope(Console& con)
        : m_con(con), m_cursor(con.cursor()), m_field(con.keyboard().currentField()),
          m_fieldIsDate(con.keyboard().currentFieldIsDate()) {}
    // Runs on normal return and during stack unwinding alike, so a throw out of inkey() or a hook
    // still restores the field name and then the cursor.
    ~FormScope() {
        m_con.keyboard().setCurrentField(m_field, m_fieldIsDate);
        m_con.setCursorState(m_cursor);
    }
    FormScope(const FormScope&) = delete;
    FormScope& operator=(const FormScope&) = delete;

private:
    Console& m_con;
    CursorState m_cursor;
    QString m_field;
    bool m_fieldIsDate;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// FormField

FormField::FormField(Form& form, const QString& name, Kind kind, int row, int col,
                     const QString& label, Value value, const QString& picture)
    : m_form(&form), m_name(name), m_kind(kind), m_row(row), m_col(col), m_label(label),
      m_picture(core::Picture::parse(picture)), m_value(std::move(value)) {
    // A text field without a mask is as long as its starting value, at least 1: an empty value
    // gives a one-character field unless length() widens it.
    if (m_kind == Kind::Text) {
        const int given = int(std::get<QString>(m_value).size());
        m_length = m_picture.hasMask() ? int(m_picture.mask().size()) : std::max(1, given);
    }
    // Built for every kind but only used by numbers; a later digits() call rebuilds it when there
    // is no mask.
    m_numberPicture = m_picture.hasMask()
                          ? m_picture
                          : withMask(m_picture, core::Picture::numberMask(m_digits, m_decimals));
    // Used as the starting value until run() captures it again.
    m_start = m_value;
    placeField();
}

// At construction m_placed is still false, so the value lands one blank after the label: label
// "Nombre :" at column 24 puts the value at column 33.
void FormField::placeField() {
    if (m_placed) return;
    m_fieldRow = m_row;
    m_fieldCol = m_label.isEmpty() ? m_col : m_col + int(m_label.size()) + 1;
}

// Date fields always take 10 columns and logical fields 1; a number's length is that of the mask
// it is edited with.
int FormField::length() const {
    switch (m_kind) {
    case Kind::Text:
        return m_length;
    case Kind::Number:
        return int(m_numberPicture.mask().size());
    case Kind::Date:
        return 10;
    case Kind::Logical:
        return 1;
    }
    return 1;
}

// Only a text field scrolls, and only when its scroll width is below its length: length 40 with
// scroll width 20 gives 20 columns on screen.
int FormField::width() const {
    const int scroll = m_picture.scrollWidth();
    if (m_kind == Kind::Text && scroll > 0 && scroll < m_length) return scroll;
    return length();
}

QString FormField::text() const {
    if (m_kind != Kind::Text) return displayText();
    // A value longer than its field would lose its tail here, and be stored without it.
    return m_form->console().fitColumn(std::get<QString>(m_value), m_length);
}

// The get_if readers give 0, an invalid QDate or false when the variant holds another kind.
double FormField::number() const {
    const double* v = std::get_if<double>(&m_value);
    return v ? *v : 0.0;
}

QDate FormField::date() const {
    const QDate* v = std::get_if<QDate>(&m_value);
    return v ? *v : QDate();
}

bool FormField::logical() const {
    const bool* v = std::get_if<bool>(&m_value);
    return v && *v;
}

// With a mask, the value is read position by position against the mask: literal columns keep the
// mask's character, editable columns take the value's character at the same index or a blank past
// its end.
QString FormField::editBuffer() const {
    switch (m_kind) {
    case Kind::Text: {
        const QString value = std::get<QString>(m_value);
        QString out;
        if (!m_picture.hasMask()) {
            out = core::fitColumn(value, m_length).text;
        } else {
            out = m_picture.mask();
            for (int i = 0; i < out.size(); ++i) {
                if (!m_picture.isEditable(Kind::Text, i)) continue;
                const QChar c = i < value.size() ? value[i] : QChar(u' ');
                // A '!' in the mask upper-cases just that column; the picture's upper-case flag
                // below upper-cases the whole buffer.
                out[i] = m_picture.mask()[i] == u'!' ? c.toUpper() : c;
            }
        }
        return m_picture.upperCase() ? out.toUpper() : out;
    }
    case Kind::Number:
        return m_numberPicture.formatNumber(number());
    case Kind::Date:
        return m_picture.formatDate(date());
    case Kind::Logical:
        return m_picture.formatLogical(logical());
    }
    return QString();
}

// Cutting to width() shows a scrolling text from its first column.
QString FormField::displayText() const {
    const QString buffer = editBuffer();
    return buffer.left(width());
}

// Setting m_placed keeps placeField from overwriting these coordinates.
FormField& FormField::at(int row, int col) {
    m_fieldRow = row;
    m_fieldCol = col;
    m_placed = true;
    return *this;
}

// Ignored for other kinds and for a masked text, whose mask fixes the length.
FormField& FormField::length(int characters) {
    if (m_kind == Kind::Text && !m_picture.hasMask()) m_length = std::max(1, characters);
    return *this;
}

// The digits are stored even with a mask, but a masked field keeps its own number picture.
FormField& FormField::digits(int width, int decimals) {
    m_digits = width;
    m_decimals = decimals;
    if (!m_picture.hasMask())
        m_numberPicture = withMask(m_picture, core::Picture::numberMask(width, decimals));
    return *this;
}

FormField& FormField::check(Check check) {
    m_check = std::move(check);
    return *this;
}

FormField& FormField::activeWhen(Condition condition) {
    m_condition = std::move(condition);
    return *this;
}

// Replaces any activeWhen() condition, and a later activeWhen() replaces this one.
FormField& FormField::active(bool active) {
    m_condition = [active](Form&) { return active; };
    return *this;
}

FormField& FormField::afterCheck(Hook hook) {
    m_afterCheck = std::move(hook);
    return *this;
}

FormField& FormField::blockCursor(bool block) {
    m_blockCursor = block;
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Form

Form::Form(Console& con) : m_con(con) {}

Form::~Form() = default;

// Names clash case-insensitively, as lookups are case-insensitive. The returned reference stays
// valid as more fields are added, because the vector holds pointers and the fields themselves
// never move.
FormField& Form::add(std::unique_ptr<FormField> field) {
    if (hasField(field->name()))
        throw std::logic_error("a form field name is used twice: " + field->name().toStdString());
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

FormField& Form::text(const QString& name, int row, int col, const QString& label,
                      const QString& value, const QString& picture) {
    // FormField's constructor is private with Form as a friend, so the field is built with new
    // here rather than through make_unique.
    return add(std::unique_ptr<FormField>(
        new FormField(*this, name, Kind::Text, row, col, label, value, picture)));
}

FormField& Form::number(const QString& name, int row, int col, const QString& label, double value,
                        const QString& picture) {
    return add(std::unique_ptr<FormField>(
        new FormField(*this, name, Kind::Number, row, col, label, value, picture)));
}

FormField& Form::date(const QString& name, int row, int col, const QString& label,
                      const QDate& value) {
    return add(std::unique_ptr<FormField>(
        new FormField(*this, name, Kind::Date, row, col, label, value, QString())));
}

FormField& Form::logical(const QString& name, int row, int col, const QString& label, bool value) {
    return add(std::unique_ptr<FormField>(
        new FormField(*this, name, Kind::Logical, row, col, label, value, QString())));
}

// Fills slots 0, 1 and 4, the zero-based counterparts of slots 1, 2 and 5 of the colour string;
// the other slots keep the ColorSet's defaults.
Form& Form::colors(Attr label, Attr active, Attr inactive) {
    ColorSet set;
    set.setSlot(0, label);
    set.setSlot(1, active);
    set.setSlot(4, inactive);
    m_colors = set;
    return *this;
}

Form& Form::colors(const QString& colours) {
    ColorSet set = m_con.colors(); // slots the string leaves out keep the console's colours
    set.apply(colours);
    m_colors = set;
    return *this;
}

Form& Form::blockCursor(bool block) {
    m_blockCursor = block;
    return *this;
}

Form& Form::insertMode(bool insert) {
    m_insert = insert;
    return *this;
}

Form& Form::onHelp(std::function<void(Form&, const QString&)> help) {
    m_help = std::move(help);
    return *this;
}

// Without colors() the attributes are read from the console at every draw, so a console colour
// change shows in the next drawing.
Attr Form::labelAttr() const {
    return m_colors ? m_colors->standard() : m_con.standard();
}
Attr Form::activeAttr() const {
    return m_colors ? m_colors->enhanced() : m_con.enhanced();
}
Attr Form::inactiveAttr() const {
    return m_colors ? m_colors->unselected() : m_con.colors().unselected();
}

// Shares the const lookup; the cast is sound because *this is not const here.
FormField& Form::field(const QString& name) {
    return const_cast<FormField&>(std::as_const(*this).field(name));
}

// Throws logic_error for an unknown name rather than returning a blank field.
const FormField& Form::field(const QString& name) const {
    for (const auto& f : m_fields)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return *f;
    throw std::logic_error("no form field named " + name.toStdString());
}

bool Form::hasField(const QString& name) const {
    return std::any_of(m_fields.begin(), m_fields.end(), [&](const auto& f) {
        return f->name().compare(name, Qt::CaseInsensitive) == 0;
    });
}

// at() throws out_of_range on a form without fields.
FormField& Form::current() {
    return *m_fields.at(std::size_t(m_current));
}

void Form::drawField(const FormField& field, bool active) {
    if (!field.label().isEmpty())
        m_con.write(field.labelRow(), field.labelCol(), field.label(), labelAttr());
    m_con.write(field.row(), field.col(), field.displayText(),
                active ? activeAttr() : inactiveAttr());
}

// Draws every field as inactive inside one begin/end update pair.
void Form::draw() {
    m_con.beginUpdate();
    for (const auto& f : m_fields)
        drawField(*f, false);
    m_con.endUpdate();
}

void Form::redraw(const QString& name) {
    drawField(field(name), false);
}

// Values are compared as they would be shown: a copy of each field takes the starting value, and
// text compares through text() while the other kinds compare their edit buffers, so two numbers
// that format alike count as unchanged.
bool Form::changed() const {
    for (const auto& f : m_fields) {
        FormField probe = *f;
        probe.m_value = f->m_start;
        if (f->kind() == Kind::Text ? probe.text() != f->text()
                                    : probe.editBuffer() != f->editBuffer())
            return true;
    }
    return false;
}

// Sets m_current before calling the condition, so a condition that calls current() sees the field
// being tested.
bool Form::isActive(int index) {
    m_current = index;
    const FormField& f = *m_fields[std::size_t(index)];
    return !f.m_condition || f.m_condition(*this);
}

void Form::showCursor(const FormField& field, int column) {
    m_con.setCursor(field.row(), column);
    // The block cursor shows insert mode, or a block cursor asked for by the form or the field.
    m_con.setCursorShape(m_insert || m_blockCursor || field.m_blockCursor ? CursorShape::Block
                                                                          : CursorShape::Underline);
}

// Text and logical buffers are always accepted; an unreadable number or date leaves the value as
// it was and returns the message box's result.
bool Form::store(FormField& field, const QString& buffer) {
    switch (field.kind()) {
    case Kind::Text:
        field.setText(field.picture().readText(buffer));
        return true;
    case Kind::Number:
        if (const auto v = field.numberPicture().readNumber(buffer)) {
            field.setNumber(*v);
            return true;
        }
        return MSGBOX2(m_con, QStringLiteral("Número no válido"));
    case Kind::Date:
        if (const auto v = field.picture().readDate(buffer)) {
            field.setDate(*v);
            return true;
        }
        return MSGBOX2(m_con, QStringLiteral("Fecha no válida"));
    case Kind::Logical:
        field.setLogical(field.picture().readLogical(buffer));
        return true;
    }
    return true;
}

// m_leavingKey is set only while the check runs, so leavingKey() answers 0 at any other time. A
// passed field is not checked again by firstFailing() during this run.
bool Form::runCheck(FormField& field, int leavingKey) {
    m_leavingKey = leavingKey;
    const bool ok = !field.m_check || field.m_check(*this);
    m_leavingKey = 0;
    if (ok) field.m_passed = true;
    return ok;
}

// Fields already passed and inactive fields are skipped; each checked field becomes the keyboard's
// current field first, so help shown during its check sees the right name. The form's exit key is
// passed as the leaving key.
int Form::firstFailing() {
    for (int i = 0; i < int(m_fields.size()); ++i) {
        FormField& f = *m_fields[std::size_t(i)];
        if (f.m_passed || !isActive(i)) continue;
        m_con.keyboard().setCurrentField(f.name(), f.kind() == FormField::Kind::Date);
        if (!runCheck(f, m_exitKey)) return i;
    }
    return -1;
}

int Form::edit(FormField& field) {
    const Kind kind = field.kind();
    // Numbers are edited with their number picture, so a mask made from digits() applies while
    // typing.
    const core::Picture& pic = kind == Kind::Number ? field.numberPicture() : field.picture();
    const bool clearOnKey = pic.clearOnFirstKey();
    QString buffer = field.editBuffer();
    const int length = int(buffer.size());
    const int width = field.width();

    auto editable = [&](int i) { return i >= 0 && i < length && pic.isEditable(kind, i); };
    auto nextEditable = [&](int i) {
        for (int j = i + 1; j < length; ++j)
            if (editable(j)) return j;
        return -1;
    };
    auto prevEditable = [&](int i) {
        for (int j = i - 1; j >= 0; --j)
            if (editable(j)) return j;
        return -1;
    };
    // With no editable column at all, first falls back to 0.
    const int first = editable(0) ? 0 : std::max(nextEditable(0), 0);
    // The run of editable columns around i: inserting and deleting shift only inside it.
    auto groupEnd = [&](int i) {
        while (i < length && editable(i))
            ++i;
        return i;
    };
    // Shifts the rest of the editable run left by one and blanks its end: run "ABCDE" with
    // deleteAt(1) becomes "ACDE ".
    auto deleteAt = [&](int i) {
        if (!editable(i)) return;
        const int end = groupEnd(i);
        for (int j = i; j < end - 1; ++j)
            buffer[j] = buffer[j + 1];
        buffer[end - 1] = u' ';
    };
    // Besides the editable columns, a number also blanks the columns where its mask has a comma.
    auto clear = [&] {
        for (int i = 0; i < length; ++i) {
            if (editable(i) || (kind == Kind::Number && pic.mask()[i] == u',')) buffer[i] = u' ';
        }
    };

    int pos = first;
    int offset = 0;
    // True when the cursor sits on the last editable column after it has been typed; further
    // characters are ignored until a movement or deletion.
    bool typedOut = false;
    // The first key empties the field: any editing key with "@K", a typed character in a number.
    bool armed = clearOnKey || kind == Kind::Number;

    for (;;) {
        // Keeps pos inside the visible window: width 20, length 40 and pos 25 give offset 6.
        if (pos < offset) offset = pos;
        if (pos >= offset + width) offset = pos - width + 1;
        m_con.beginUpdate();
        m_con.write(field.row(), field.col(), buffer.mid(offset, width), activeAttr());
        showCursor(field, field.col() + pos - offset);
        m_con.endUpdate();

        const int k = m_con.inkey(kForever, Bindings::Run);
        switch (k) {
        case key::Esc:
            return k;
        case key::Enter:
        case key::Up:
        case key::Down:
        case key::PgDn:
        case key::CtrlW: {
            // A buffer that cannot be read keeps the cursor in the field with the typed text left
            // in place for correction.
            if (!store(field, buffer)) {
                pos = first;
                typedOut = false;
                continue;
            }
            // Rewriting from the stored value shows the buffer as the picture normalises it before
            // the check runs.
            buffer = field.editBuffer();
            m_con.write(field.row(), field.col(), buffer.mid(0, width), activeAttr());
            if (!runCheck(field, k)) {
                // The check may have changed the value, so the buffer is rebuilt from it and the
                // field is re-armed as on entry.
                buffer = field.editBuffer();
                pos = first;
                offset = 0;
                typedOut = false;
                armed = clearOnKey || kind == Kind::Number;
                continue;
            }
            drawField(field, false);
            // Only after a passed check, with the field already redrawn as inactive.
            if (field.m_afterCheck) field.m_afterCheck(*this);
            return k;
        }
        case key::Ins:
            m_insert = !m_insert;
            continue;
        case key::Left:
        case key::Right:
        case key::Home:
        case key::End: {
            // Moving disarms the first-key clearing, so typing after a movement edits the number
            // instead of replacing it.
            armed = false;
            if (k == key::Left) {
                // With typedOut set, Left only clears the flag, leaving the cursor on the last
                // column it already shows.
                if (!typedOut && prevEditable(pos) >= 0) pos = prevEditable(pos);
            } else if (k == key::Right) {
                if (nextEditable(pos) >= 0) pos = nextEditable(pos);
            } else if (k == key::Home) {
                pos = first;
            }
            typedOut = false;
            if (k == key::End) {
                // After the last character typed; on a full field, past its end.
                int last = -1;
                for (int i = 0; i < length; ++i)
                    if (editable(i) && buffer[i] != u' ') last = i;
                if (last < 0) {
                    pos = first;
                } else if (nextEditable(last) >= 0) {
                    pos = nextEditable(last);
                } else {
                    pos = last;
                    typedOut = true;
                }
            }
            continue;
        }
        case key::Backspace:
        case key::Del:
            // A number without "@K" is armed but not cleared here: Backspace or Del only disarm it
            // and then delete.
            if (armed && clearOnKey) {
                clear();
                pos = first;
                typedOut = false;
            } else if (k == key::Del || typedOut) {
                deleteAt(pos);
                typedOut = false;
            } else if (prevEditable(pos) >= 0) {
                pos = prevEditable(pos);
                deleteAt(pos);
            }
            armed = false;
            continue;
        default:
            break;
        }

        const QChar typed = key::toChar(k);
        // Keys that are not characters and not handled above are ignored.
        if (typed.isNull()) continue;
        // What the company tables cannot store is never typed: it would come back as "?".
        if (!core::storable(typed)) {
            m_con.tone(kRefusedTone, 1);
            continue;
        }
        if (armed) {
            clear();
            pos = first;
            typedOut = false;
            armed = false;
        }
        // Typing never leaves the field: a full field or a cursor on a literal column takes no
        // character.
        if (typedOut || !editable(pos)) continue;
        // accept() may return a changed character, so the buffer receives what it returns rather
        // than what was typed.
        const std::optional<QChar> accepted = pic.accept(kind, pos, typed);
        if (!accepted) {
            // The decimal mark in a number: what was typed becomes the whole part and the
            // cursor goes to the first decimal.
            const int point = pic.decimalPosition();
            // Handled only when the picture has a decimal position and refused the mark; the typed
            // whole part is read with the decimals blanked and the field is reformatted from it.
            if (kind == Kind::Number && point >= 0 && (typed == u'.' || typed == u',')) {
                QString whole = buffer;
                for (int i = point + 1; i < length; ++i)
                    if (editable(i)) whole[i] = u' ';
                if (const auto v = pic.readNumber(whole)) {
                    const QString fraction = buffer.mid(point + 1);
                    // Formatted without "@Z", so that a zero whole part shows.
                    buffer =
                        core::Picture::parse(
                            (pic.decimalComma() ? QStringLiteral("@E ") : QString()) + pic.mask())
                            .formatNumber(*v);
                    // Digits already typed after the point are kept over the reformatted decimals.
                    for (int i = point + 1; i < length; ++i)
                        if (editable(i) && fraction[i - point - 1].isDigit())
                            buffer[i] = fraction[i - point - 1];
                    if (nextEditable(point) >= 0) pos = nextEditable(point);
                }
            }
            continue;
        }
        // Insertion shifts right only inside the current editable run, dropping its last
        // character.
        if (m_insert) {
            const int end = groupEnd(pos);
            for (int j = end - 1; j > pos; --j)
                buffer[j] = buffer[j - 1];
        }
        buffer[pos] = *accepted;
        // At the last editable column the cursor stays and typedOut is set, so the field is still
        // left only with a leaving key.
        const int next = nextEditable(pos);
        if (next >= 0)
            pos = next;
        else
            typedOut = true;
    }
}

bool Form::run(const QString& startField) {
    const FormScope scope(m_con);
    // The optional keeps F1 bound only while run() lasts; it is declared after the scope, so it is
    // released before the cursor is restored.
    std::optional<ScopedKey> help;
    if (m_help)
        help.emplace(m_con.keyboard(), key::F1, [this] { m_help(*this, current().name()); });

    m_escaped = false;
    m_exitKey = 0;
    // Starting values and passed checks are reset for every run, so Esc and changed() refer to
    // this run only.
    for (auto& f : m_fields) {
        f->m_start = f->m_value;
        f->m_passed = false;
    }
    draw();

    const int count = int(m_fields.size());
    int index = 0;
    // An unknown start field name leaves the index at 0; with duplicate names impossible, at most
    // one field matches.
    if (!startField.isEmpty()) {
        for (int i = 0; i < count; ++i)
            if (m_fields[std::size_t(i)]->name().compare(startField, Qt::CaseInsensitive) == 0)
                index = i;
    }
    int direction = 1;
    int from = -1;    // the field last edited
    int leftWith = 0; // and the key that left it
    for (;;) {
        int target = index;
        bool entered = false;
        // Walks in the current direction past inactive fields and fields whose enter hook refuses
        // them.
        while (target >= 0 && target < count) {
            if (isActive(target)) {
                FormField& f = *m_fields[std::size_t(target)];
                m_con.keyboard().setCurrentField(f.name(), f.kind() == FormField::Kind::Date);
                if (!f.m_onEnter || f.m_onEnter(*this)) {
                    entered = true;
                    break;
                }
            }
            target += direction;
        }
        if (!entered) {
            // Past the last field with Enter (or nothing to edit at all) ends the form; Up on
            // the first field and Down on the last stay where they are.
            if (direction > 0 && (from < 0 || leftWith == key::Enter)) {
                m_exitKey = from < 0 ? 0 : key::Enter;
                return true;
            }
            target = from;
        }
        m_current = target;
        FormField& f = *m_fields[std::size_t(target)];
        m_con.keyboard().setCurrentField(f.name(), f.kind() == FormField::Kind::Date);
        const int k = edit(f);
        // Esc restores every field, not just the one being typed, and redraws them all.
        if (k == key::Esc) {
            for (auto& g : m_fields)
                g->m_value = g->m_start;
            draw();
            m_escaped = true;
            m_exitKey = k;
            return false;
        }
        from = target;
        leftWith = k;
        if (k == key::PgDn || k == key::CtrlW) {
            m_exitKey = k;
            // When a field fails, from is set to it and leftWith to 0, so even if its enter hook
            // refuses it and no later field is entered, the cursor goes back to that failing field
            // instead of ending the form.
            const int failing = firstFailing();
            if (failing < 0) return true;
            m_exitKey = 0;
            index = failing;
            direction = 1;
            from = failing;
            leftWith = 0;
            continue;
        }
        // Enter and Down both move forward; only Up moves back.
        direction = k == key::Up ? -1 : 1;
        index = target + direction;
    }
}

} // namespace console
