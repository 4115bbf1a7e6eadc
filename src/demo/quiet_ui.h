#pragma once

#include "common/core/ui_port.h"

#include <QString>
#include <QStringList>

namespace demo {

// The UI port of the generator: nobody sits at the screen. Every question is answered yes (the
// generator only starts what it means to finish), a free text gets the remark it was given, and
// every message is kept so that a document that fails can say why.
class QuietUi : public core::Ui {
public:
    void msgBox(const QString& m) override { add(m); }
    void alert(const QString& m) override { add(m); }
    bool confirm(const QString& q, bool) override { return answer(q); }
    void infoBox(const QString& m) override { add(m); }
    void stopBox(const QString& m) override { add(m); }
    bool yesNo(const QString& q) override { return answer(q); }
    void msgInfo2(const QString& m, const QString&, int) override { add(m); }
    void textViewer(const QString&) override {}
    void textWindow(const QString&, const QString&) override {}
    void progressOpen(const QString&, const QString&) override {}
    void progressClose() override {}
    QString textPrompt(const QString&, const QString&, int maxLength) override {
        return maxLength > 0 ? remark.left(maxLength) : remark;
    }
    QString inputMemo(const QString& title, const QString& initialText, int maxLength) override {
        return textPrompt(title, initialText, maxLength);
    }

    // The text a prompt for a reason or observation gets.
    QString remark = QStringLiteral("Diferencia con la guía de despacho");
    // What was shown since the last clear, oldest first.
    const QStringList& messages() const { return m_messages; }
    void clear() { m_messages.clear(); }

private:
    void add(const QString& m) { m_messages << m; }
    bool answer(const QString& q) {
        m_messages << q;
        return true;
    }

    QStringList m_messages;
};

} // namespace demo
