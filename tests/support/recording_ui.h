#pragma once

#include "common/core/ui_port.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace testsupport {

// A UI port that keeps every message and answers questions from a script.
class RecordingUi : public core::Ui {
public:
    struct Message {
        QString kind; // msgBox, alert, confirm, infoBox, stopBox, yesNo, msgInfo2, textViewer,
                      // textWindow, progressOpen, progressClose, textPrompt
        QString text;
    };

    std::vector<Message> messages;
    std::deque<bool> answers;  // for confirm and yesNo; false when the script has run out
    std::deque<QString> typed; // for textPrompt

    void msgBox(const QString& m) override { add(QStringLiteral("msgBox"), m); }
    void alert(const QString& m) override { add(QStringLiteral("alert"), m); }
    bool confirm(const QString& q, bool) override { return answer(QStringLiteral("confirm"), q); }
    void infoBox(const QString& m) override { add(QStringLiteral("infoBox"), m); }
    void stopBox(const QString& m) override { add(QStringLiteral("stopBox"), m); }
    bool yesNo(const QString& q) override { return answer(QStringLiteral("yesNo"), q); }
    void msgInfo2(const QString& m, const QString&, int) override {
        add(QStringLiteral("msgInfo2"), m);
    }
    void textViewer(const QString& t) override { add(QStringLiteral("textViewer"), t); }
    void textWindow(const QString& t, const QString&) override {
        add(QStringLiteral("textWindow"), t);
    }
    void progressOpen(const QString&, const QString& text) override {
        add(QStringLiteral("progressOpen"), text);
    }
    void progressClose() override { add(QStringLiteral("progressClose"), QString()); }
    // Records the title; answers the next of typed, or empty text when they have run out.
    QString textPrompt(const QString& title, const QString&, int) override {
        add(QStringLiteral("textPrompt"), title);
        if (typed.empty()) return QString();
        QString text = typed.front();
        typed.pop_front();
        return text;
    }

    // "kind: text" per message, for readable failures.
    QStringList lines() const;
    // Texts of the messages of one kind.
    QStringList texts(const QString& kind) const;
    void clear() { messages.clear(); }

private:
    void add(const QString& kind, const QString& text) { messages.push_back({kind, text}); }
    bool answer(const QString& kind, const QString& q);
};

} // namespace testsupport
