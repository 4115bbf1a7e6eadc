/*
 * Implements the recording test UI. Each box call is appended to messages, and questions are
 * answered from the answers and typed queues unless live routing sends them to real boxes. The two
 * Port objects stand for the text screen and the window. Both feed the same RecordingUi and tag
 * each message with their surface, while calls made on RecordingUi directly record no surface.
 * real() yields a box only when live is set and the surface is known, so the unrouted path always
 * answers from the script.
 */
#include "support/recording_ui.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Names the surface in the failure text of an unanswered question.
QString surfaceName(std::optional<core::Surface> s) {
    if (!s) return QStringLiteral("no surface");
    return *s == core::Surface::Window ? QStringLiteral("a window")
                                       : QStringLiteral("the text screen");
}

} // namespace

// What reaches one surface: recorded with it, and shown on its real boxes when live.
class RecordingUi::Port final : public core::Ui {
public:
    Port(RecordingUi& r, core::Surface s) : m_r(r), m_s(s) {}

    void msgBox(const QString& m) override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("msgBox"), m)) real->msgBox(m);
    }
    void alert(const QString& m) override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("alert"), m)) real->alert(m);
    }
    // With a real box, the question is recorded and the real box's reply is returned, leaving
    // answers untouched. Otherwise answer() records it and takes the scripted reply.
    bool confirm(const QString& q, bool line) override {
        if (core::Ui* real = m_r.real(m_s)) {
            m_r.record(m_s, QStringLiteral("confirm"), q);
            return real->confirm(q, line);
        }
        return m_r.answer(m_s, QStringLiteral("confirm"), q);
    }
    void infoBox(const QString& m) override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("infoBox"), m)) real->infoBox(m);
    }
    void stopBox(const QString& m) override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("stopBox"), m)) real->stopBox(m);
    }
    bool yesNo(const QString& q) override {
        if (core::Ui* real = m_r.real(m_s)) {
            m_r.record(m_s, QStringLiteral("yesNo"), q);
            return real->yesNo(q);
        }
        return m_r.answer(m_s, QStringLiteral("yesNo"), q);
    }
    void msgInfo2(const QString& m, const QString& title, int seconds) override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("msgInfo2"), m))
            real->msgInfo2(m, title, seconds);
    }
    void textViewer(const QString& t) override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("textViewer"), t)) real->textViewer(t);
    }
    void textWindow(const QString& t, const QString& title) override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("textWindow"), t))
            real->textWindow(t, title);
    }
    // Only the text is recorded; the title reaches the real box alone.
    void progressOpen(const QString& title, const QString& text) override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("progressOpen"), text))
            real->progressOpen(title, text);
    }
    void progressClose() override {
        if (core::Ui* real = m_r.record(m_s, QStringLiteral("progressClose"), QString()))
            real->progressClose();
    }
    QString textPrompt(const QString& title, const QString& initialText, int maxLength) override {
        if (core::Ui* real = m_r.real(m_s)) {
            m_r.record(m_s, QStringLiteral("textPrompt"), title);
            return real->textPrompt(title, initialText, maxLength);
        }
        return m_r.prompt(m_s, QStringLiteral("textPrompt"), title);
    }
    QString inputMemo(const QString& title, const QString& initialText, int maxLength) override {
        if (core::Ui* real = m_r.real(m_s)) {
            m_r.record(m_s, QStringLiteral("inputMemo"), title);
            return real->inputMemo(title, initialText, maxLength);
        }
        return m_r.prompt(m_s, QStringLiteral("inputMemo"), title);
    }

private:
    RecordingUi& m_r;
    core::Surface m_s;
};

// Index 0 holds the text screen port and index 1 the window port, matching index().
RecordingUi::RecordingUi()
    : m_ports{std::make_unique<Port>(*this, core::Surface::TextScreen),
              std::make_unique<Port>(*this, core::Surface::Window)} {}

QStringList RecordingUi::lines() const {
    QStringList out;
    for (const auto& m : messages)
        out << m.kind + QStringLiteral(": ") + m.text;
    return out;
}

QStringList RecordingUi::lines(core::Surface s) const {
    QStringList out;
    for (const auto& m : messages)
        if (m.surface == s) out << m.kind + QStringLiteral(": ") + m.text;
    return out;
}

QStringList RecordingUi::texts(const QString& kind) const {
    QStringList out;
    for (const auto& m : messages)
        if (m.kind == kind) out << m.text;
    return out;
}

// The message is recorded before the real box is looked up. A live message is therefore kept even
// when no real box was set for its surface: real() then returns null and nothing is shown.
core::Ui* RecordingUi::record(std::optional<core::Surface> s, const QString& kind,
                              const QString& text) {
    messages.push_back({kind, text, s});
    return real(s);
}

// When the answers queue is empty, the question is still recorded, the test fails, and false is
// returned, so the code under test carries on as if the answer were no.
bool RecordingUi::answer(std::optional<core::Surface> s, const QString& kind, const QString& q) {
    record(s, kind, q);
    if (answers.empty()) {
        ADD_FAILURE() << "nobody answers the " << kind.toStdString() << " \"" << q.toStdString()
                      << "\" on " << surfaceName(s).toStdString();
        return false;
    }
    // Answers are consumed in order, one per question across both surfaces. For example, answers
    // {true, false} answers the first confirm or yesNo with true and the next with false.
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

QString RecordingUi::prompt(std::optional<core::Surface> s, const QString& kind,
                            const QString& title) {
    record(s, kind, title);
    if (typed.empty()) return QString(); // left without typing, as a person may always do
    QString text = typed.front();
    typed.pop_front();
    return text;
}

} // namespace testsupport
