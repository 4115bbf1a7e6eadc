#include "products/formulas/cost_text.h"

#include <QRegularExpression>

namespace products {

double costValue(const QString& costText) {
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    QString t = costText.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    const auto m = number.match(t);
    return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

} // namespace products
