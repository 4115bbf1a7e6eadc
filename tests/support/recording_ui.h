#pragma once

#include "common/core/ui_port.h"

#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

// A UI port that keeps every message and answers questions from a script. A yes/no question the
// test gave no answer for (confirm or yesNo with answers run out) fails the test: a person would
// have had to answer it. A free-text prompt (textPrompt, inputMemo) with typed run out is left
// without typing, which a person may always do.
//
// Behind the shell's routing it stands for both surfaces (surface()): each message then also
// notes the surface it was shown on. With live set, nothing is answered from here: every message
// and question is shown on that surface's real boxes as well, where the key script answers it.
class RecordingUi : public core::Ui {
public:
    struct Message {
        QString kind; // msgBox, alert, confirm, infoBox, stopBox, yesNo, msgInfo2, textViewer,
                      // textWindow, progressOpen, progressClose, textPrompt, inputMemo
        QString text;
        std::optional<core::Surface> surface; // none when reached without the routing
    };

    RecordingUi();

    std::vector<Message> messages;
    std::deque<bool> answers;  // for confirm and yesNo
    std::deque<QString> typed; // for textPrompt and inputMemo
    bool live = false;

    void msgBox(const QString& m) override { record({}, QStringLiteral("msgBox"), m); }
    void alert(const QString& m) override { record({}, QStringLiteral("alert"), m); }
    bool confirm(const QString& q, bool) override {
        return answer({}, QStringLiteral("confirm"), q);
    }
    void infoBox(const QString& m) override { record({}, QStringLiteral("infoBox"), m); }
    void stopBox(const QString& m) override { record({}, QStringLiteral("stopBox"), m); }
    bool yesNo(const QString& q) override { return answer({}, QStringLiteral("yesNo"), q); }
    void msgInfo2(const QString& m, const QString&, int) override {
        record({}, QStringLiteral("msgInfo2"), m);
    }
    void textViewer(const QString& t) override { record({}, QStringLiteral("textViewer"), t); }
    void textWindow(const QString& t, const QString&) override {
        record({}, QStringLiteral("textWindow"), t);
    }
    void progressOpen(const QString&, const QString& text) override {
        record({}, QStringLiteral("progressOpen"), text);
    }
    void progressClose() override { record({}, QStringLiteral("progressClose"), QString()); }
    // Records the title; answers the next of typed.
    QString textPrompt(const QString& title, const QString&, int) override {
        return prompt({}, QStringLiteral("textPrompt"), title);
    }
    QString inputMemo(const QString& title, const QString&, int) override {
        return prompt({}, QStringLiteral("inputMemo"), title);
    }

    // The port of one surface, for the shell's routing.
    core::Ui& surface(core::Surface s) { return *m_ports[index(s)]; }
    // The real boxes of a surface, shown when live is set.
    void setReal(core::Surface s, core::Ui& real) { m_real[index(s)] = &real; }

    // "kind: text" per message, for readable failures.
    QStringList lines() const;
    // "kind: text" of the messages shown on one surface.
    QStringList lines(core::Surface s) const;
    // Texts of the messages of one kind.
    QStringList texts(const QString& kind) const;
    void clear() { messages.clear(); }

private:
    class Port;
    friend class Port;
    static std::size_t index(core::Surface s) { return s == core::Surface::Window ? 1 : 0; }
    // The real port of the surface when the messages are live, else null.
    core::Ui* real(std::optional<core::Surface> s) const {
        return live && s ? m_real[index(*s)] : nullptr;
    }
    core::Ui* record(std::optional<core::Surface> s, const QString& kind, const QString& text);
    bool answer(std::optional<core::Surface> s, const QString& kind, const QString& q);
    QString prompt(std::optional<core::Surface> s, const QString& kind, const QString& title);

    std::array<core::Ui*, 2> m_real{};
    std::array<std::unique_ptr<core::Ui>, 2> m_ports;
};

} // namespace testsupport
