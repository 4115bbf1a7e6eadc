#include "common/core/text.h"

#include <cmath>

namespace core {

QString STRZERO(double number, int width, int decimals) {
    width = std::max(1, width);
    decimals = std::max(0, decimals);
    const double scale = std::pow(10.0, decimals);
    // Half away from zero, as the console's number formatting rounds.
    const double rounded = std::round(std::fabs(number) * scale) / scale;
    const bool negative = number < 0 && rounded != 0;
    const QString digits = QString::number(rounded, 'f', decimals);
    const int room = width - (negative ? 1 : 0);
    if (digits.size() > room) return QString(width, u'*');
    return (negative ? QStringLiteral("-") : QString()) + digits.rightJustified(room, u'0');
}

QStringList CTOARR(const QString& text, const QString& separator) {
    const QString trimmed = text.trimmed();
    if (separator.isEmpty()) return trimmed.isEmpty() ? QStringList() : QStringList{trimmed};
    return trimmed.split(separator, Qt::SkipEmptyParts);
}

namespace {
const char* const kMonths[] = {"enero",      "febrero", "marzo",     "abril",
                               "mayo",       "junio",   "julio",     "agosto",
                               "septiembre", "octubre", "noviembre", "diciembre"};
}

QString MES(int month) {
    if (month < 1 || month > 12) return QString();
    return QString::fromLatin1(kMonths[month - 1]);
}

QString CODMES(int month) {
    return MES(month).left(3);
}

QStringList MESES() {
    QStringList out;
    for (int m = 1; m <= 12; ++m)
        out << MES(m).leftJustified(10, u' ');
    return out;
}

QStringList PERIODOMESES(const QDate& first, const QDate& last) {
    QStringList out;
    if (!first.isValid() || !last.isValid()) return out;
    QDate month(first.year(), first.month(), 1);
    const QDate end(last.year(), last.month(), 1);
    for (; month <= end; month = month.addMonths(1))
        out << QStringLiteral("%1%2")
                   .arg(month.year(), 4, 10, QLatin1Char('0'))
                   .arg(month.month(), 2, 10, QLatin1Char('0'));
    return out;
}

QString padCenter(const QString& text, int width) {
    if (width <= 0) return QString();
    if (text.size() >= width) return text.left(width);
    const int left = static_cast<int>((width - text.size()) / 2);
    return QString(left, u' ') + text + QString(width - left - text.size(), u' ');
}

} // namespace core
