#include "support/recording_ui.h"

namespace testsupport {

QStringList RecordingUi::lines() const {
    QStringList out;
    for (const auto& m : messages)
        out << m.kind + QStringLiteral(": ") + m.text;
    return out;
}

QStringList RecordingUi::texts(const QString& kind) const {
    QStringList out;
    for (const auto& m : messages)
        if (m.kind == kind) out << m.text;
    return out;
}

bool RecordingUi::answer(const QString& kind, const QString& q) {
    add(kind, q);
    if (answers.empty()) return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

} // namespace testsupport
