#pragma once

#include <QString>
#include <optional>

namespace stock {

// An item as balances and movements key it: a product (code and formula) or an input (code
// only; an input never carries a formula, whatever a caller sets).
struct Item {
    enum class Type { Product, Input };

    Type type = Type::Input;
    QString code;
    QString formula;

    static Item product(const QString& code, const QString& formula) {
        return {Type::Product, code, formula};
    }
    static Item input(const QString& code) { return {Type::Input, code, QString()}; }
    // From the one-letter type the tables store ("P", "I"); none for any other letter.
    static std::optional<Item> fromStored(const QString& type, const QString& code,
                                          const QString& formula = QString()) {
        const QString t = type.trimmed();
        if (t == QLatin1String("P")) return product(code, formula);
        if (t == QLatin1String("I")) return Item{Type::Input, code, formula};
        return std::nullopt;
    }

    bool isProduct() const { return type == Type::Product; }
    // "P" or "I", as the tables store it.
    QString typeCode() const { return isProduct() ? QStringLiteral("P") : QStringLiteral("I"); }
    QString storedCode() const { return code.trimmed(); }
    // The formula as stored: inputs never carry one.
    QString storedFormula() const { return isProduct() ? formula.trimmed() : QString(); }
};

} // namespace stock
