// The cost sheet against a reference of its own over a generated company: the reference works in
// whole numbers of fixed units (1e-5 for input costs and item shares, 1e-4 for consumptions,
// 1e-2 for rates and product costs), so every rounding is a division of integers done by hand.
#include "common/sql/decimal_value.h"
#include "products/formulas/formula_cost.h"
#include "products/formulas/rates.h"
#include "products/services/cost_sheet.h"
#include "support/db_fixture.h"

#include <QMap>
#include <cstdlib>
#include <map>
#include <random>

using namespace products;
using sql::Sql;

namespace {

__extension__ typedef __int128 Wide; // NOLINT(modernize-use-using)

// a / b rounded half away from zero (b > 0).
Wide divideRounded(Wide a, Wide b) {
    const Wide m = a < 0 ? -a : a;
    Wide q = m / b;
    if ((m % b) * 2 >= b) ++q;
    return a < 0 ? -q : q;
}

// A whole number of units of 10^-decimals as a plain text with exactly that many decimals.
QString unitsText(Wide units, int decimals) {
    const bool negative = units < 0;
    Wide m = negative ? -units : units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    digits = digits.rightJustified(decimals + 1, u'0');
    if (decimals > 0) digits.insert(digits.size() - decimals, u'.');
    return negative ? u'-' + digits : digits;
}

// The double nearest to units x 10^-decimals, read by the standard library from its text.
double nearest(Wide units, int decimals) {
    const QString text = unitsText(units, decimals);
    return std::strtod(text.toLatin1().constData(), nullptr);
}

struct Input {
    QString code;
    QString costText;
    Wide cost7 = 0; // the cost in units of 1e-7, as generated
    int currency = 1;
};
struct Item {
    QString type;
    QString code;
    QString formula;
    Wide consumption4 = 0;
};
struct Product {
    QString code;
    QString formula;
    bool batch = false; // costed from the input of its code
    std::vector<Item> items;
};

// A company of a few thousand product keys in five levels, each formula built from inputs of the
// levels below; a few items point up (cycles), at keys that are no row of the sheet, at missing
// inputs; inputs in local currency, two foreign ones, one at rate 0 and one without a rate;
// costs with "," or "." and up to 7 decimals; batch products.
struct Company {
    std::vector<Input> inputs;
    std::vector<Product> products;
    std::map<int, Wide> rates2; // currency -> rate in units of 1e-2
};

Company generate(std::mt19937& rng) {
    Company c;
    c.rates2 = {{1, 100}, {2, 95037}, {3, 0}, {4, 123}};
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    constexpr int kInputs = 700, kLevels = 5, kPerLevel = 600;
    for (int i = 0; i < kInputs; ++i) {
        Input in;
        in.code = (i % 10 == 9 ? QStringLiteral("9") : QStringLiteral("1")) +
                  QString::number(i + 1).rightJustified(8, u'0');
        const int decimals = pick(8);
        Wide units = Wide(pick(2000)) * 10000000 + pick(10000000);
        if (pick(40) == 0) units = 0;
        // Drop the decimals the text does not show.
        Wide unit = 1;
        for (int d = decimals; d < 7; ++d)
            unit *= 10;
        units -= units % unit;
        in.cost7 = units;
        QString text = unitsText(units / unit, decimals);
        if (pick(2)) text.replace(u'.', u',');
        in.costText = text;
        const int currencies[] = {1, 1, 1, 2, 2, 3, 4, 7};
        in.currency = currencies[pick(8)];
        c.inputs.push_back(in);
    }
    for (int level = 0; level < kLevels; ++level) {
        for (int n = 0; n < kPerLevel; ++n) {
            Product p;
            p.code = QChar(u'A' + level) + QString::number(n + 1).rightJustified(8, u'0');
            p.formula = n % 7 == 3 ? QStringLiteral("002") : QStringLiteral("001");
            const int items = 1 + pick(12);
            for (int k = 0; k < items; ++k) {
                Item it;
                it.consumption4 = pick(15) == 0 ? 0 : Wide(pick(100000)) + 1;
                if (level > 0 && pick(4) == 0) {
                    it.type = QStringLiteral("P");
                    it.consumption4 = pick(20) == 0 ? 0 : Wide(pick(20000)) + 1;
                    // Mostly a key of a lower level; now and then one of a higher (a cycle when
                    // it leads back) or a base code that is no row of the sheet.
                    const int roll = pick(40);
                    const int to = roll == 0 ? std::min(kLevels - 1, level + pick(2)) : pick(level);
                    const int m = pick(kPerLevel);
                    it.code = QChar(u'A' + to) + QString::number(m + 1).rightJustified(8, u'0');
                    it.formula = m % 7 == 3 ? QStringLiteral("002") : QStringLiteral("001");
                    if (roll == 1) {
                        it.code = QStringLiteral("Z00000000");
                        it.formula = QStringLiteral("000");
                    }
                } else {
                    it.type = QStringLiteral("I");
                    it.code = pick(60) == 0 ? QStringLiteral("199999999")
                                            : c.inputs[std::size_t(pick(kInputs))].code;
                }
                p.items.push_back(it);
            }
            c.products.push_back(p);
        }
    }
    // Batch products with an input of their own code.
    for (int n = 0; n < 40; ++n) {
        Product p;
        p.code = QStringLiteral("L") + QString::number(n + 1).rightJustified(8, u'0');
        p.formula = QStringLiteral("   ");
        p.batch = true;
        p.items.push_back(
            {QStringLiteral("I"), c.inputs[std::size_t(pick(kInputs))].code, {}, 10000});
        Input in = c.inputs[std::size_t(pick(kInputs))];
        in.code = p.code;
        c.inputs.push_back(in);
        c.products.push_back(p);
    }
    return c;
}

// The cost screen's calculation done again, independently, on the fixed units.
class Reference {
public:
    explicit Reference(const Company& c) : m_c(c) {
        for (const Input& in : c.inputs)
            m_inputs.insert(in.code, &in);
        for (const Product& p : c.products)
            m_rows.insert(key(p.code, p.formula), Row{&p});
    }

    // Every key's cost in units of 1e-2.
    QMap<QString, Wide> run() {
        for (Row& r : m_rows) {
            if (!r.product->batch) continue;
            r.done = true;
            const Input* in = m_inputs.value(r.product->code);
            const auto rate = m_c.rates2.find(in->currency);
            if (rate != m_c.rates2.end())
                r.cost2 = divideRounded(divideRounded(in->cost7, 100) * rate->second, 100000);
        }
        for (auto it = m_rows.begin(); it != m_rows.end(); ++it) {
            if (it->done) continue;
            it->done = true;
            it->cost2 = cost(it.key());
        }
        QMap<QString, Wide> out;
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
            out.insert(it.key(), it->cost2);
        return out;
    }

    static QString key(const QString& code, const QString& formula) {
        QString k = code + formula;
        while (k.endsWith(u' '))
            k.chop(1);
        return k;
    }

private:
    struct Row {
        const Product* product = nullptr;
        bool done = false;
        Wide cost2 = 0;
    };

    Wide cost(const QString& k) {
        // Inputs first, each kind in the order of the formula.
        std::vector<const Item*> items;
        for (const char* type : {"I", "P"})
            for (const Item& it : m_rows[k].product->items)
                if (it.type == QLatin1String(type)) items.push_back(&it);
        Wide total5 = 0;
        for (const Item* it : items) {
            if (it->type == QLatin1String("I")) {
                const Input* in = m_inputs.value(it->code);
                if (!in) continue;
                const Wide cost5 = divideRounded(in->cost7, 100);
                const auto rate = m_c.rates2.find(in->currency);
                if (cost5 == 0 || rate == m_c.rates2.end() || it->consumption4 == 0) continue;
                // 1e-5 x 1e-4 x 1e-2 = 1e-11, back to 1e-5.
                total5 += divideRounded(cost5 * it->consumption4 * rate->second, 1000000);
            } else {
                if (it->consumption4 == 0) continue;
                const QString sub = key(it->code, it->formula);
                auto found = m_rows.find(sub);
                if (found == m_rows.end()) continue;
                if (!found->done) {
                    found->done = true;
                    const Wide c = cost(sub);
                    m_rows[sub].cost2 = c;
                }
                const Wide unit2 = m_rows[sub].cost2;
                if (unit2 == 0) continue;
                // 1e-2 x 1e-4 = 1e-6, back to 1e-5.
                total5 += divideRounded(unit2 * it->consumption4, 10);
            }
        }
        return divideRounded(total5, 1000);
    }

    const Company& m_c;
    QHash<QString, const Input*> m_inputs;
    QMap<QString, Row> m_rows; // by key: the order of code and formula code
};

class CostForest : public testsupport::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        session->user.codEmpresa = testsupport::scratchCompany().code;
        session->user.codUsuario = QStringLiteral("demo");
        for (const char* t : {"prodcmp", "prodvtas", "formulas", "formulas_log", "formulas_bak_mov",
                              "formulas_bak_ins", "formulas_bak_mon", "formulas_bak_cab",
                              "formulas_bak_itm", "cambios"})
            exec(Sql("delete from ") << sql::ident(QString::fromLatin1(t)));
        exec("delete from tablas where tipo_tabla='2'");
    }

    void load(const Company& c) {
        for (const auto& [currency, rate] : c.rates2) {
            exec(Sql("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values ('2',")
                 << currency << "," << sql::text(QStringLiteral("Moneda %1").arg(currency)) << ")");
            exec(Sql("insert into cambios (codigo_c, fecha_c, valor_c) values (")
                 << currency << ",'20260101'," << sql::decimal(core::Decimal::fromUnits(rate, 2))
                 << ")");
        }
        // A currency with a name but no rate.
        exec("insert into tablas (tipo_tabla, codigo_tab, nombre_tab) values ('2',7,'Sin tasa')");
        insertRows(
            "insert into prodcmp (codi_prod, desc_prod, unid_med, prec_comp, moneda) values ",
            c.inputs, [](Sql& q, const Input& in) {
                q << "(" << sql::text(in.code) << ",'Insumo','KG'," << sql::text(in.costText) << ","
                  << in.currency << ")";
            });
        insertRows("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, codi_lote, "
                   "costo_cst, l_activo) values ",
                   c.products, [](Sql& q, const Product& p) {
                       q << "(" << sql::text(p.code) << "," << sql::text(p.formula) << ","
                         << sql::text(QStringLiteral("Producto ") + p.code) << ",'UN',"
                         << sql::text(p.batch ? QStringLiteral("L1") : QString()) << ",1,1)";
                   });
        exec("insert into prodvtas (codi_prod, codi_form, desc_prod, unid_med, costo_cst) "
             "values ('Z00000000','000','Base','UN',7)");
        std::vector<std::pair<QString, Item>> items;
        for (const Product& p : c.products)
            for (const Item& it : p.items)
                items.emplace_back(Reference::key(p.code, p.formula), it);
        int order = 0;
        insertRows("insert into formulas (prd_sale, prd_buy, tipo_prd, codi_form, consumo, orden) "
                   "values ",
                   items, [&order](Sql& q, const std::pair<QString, Item>& i) {
                       q << "(" << sql::text(i.first) << "," << sql::text(i.second.code) << ","
                         << sql::text(i.second.type) << "," << sql::text(i.second.formula) << ","
                         << sql::decimal(core::Decimal::fromUnits(i.second.consumption4, 4)) << ","
                         << ++order << ")";
                   });
    }

    template <class T, class F>
    void insertRows(const Sql& head, const std::vector<T>& rows, F row) {
        for (std::size_t at = 0; at < rows.size();) {
            Sql q = head;
            for (std::size_t n = 0; n < 2000 && at < rows.size(); ++n, ++at) {
                if (n) q << ",";
                row(q, rows[at]);
            }
            exec(q);
        }
    }
};

TEST_F(CostForest, EverySavedCostIsTheExactDecimalCalculation) {
    std::mt19937 rng(20260041);
    const Company company = generate(rng);
    load(company);
    const QMap<QString, Wide> expected = Reference(company).run();

    std::optional<CostData> data = readCostData(*session);
    ASSERT_TRUE(data.has_value());
    const CurrencyArray rates = MONEDAS(*session);
    calculateCosts(*data, rates);
    ASSERT_TRUE(saveCosts(*session, *data, rates, 6, 2026));
    EXPECT_TRUE(ui.messages.empty());

    sql::Result r =
        db().run("select concat(rtrim(codi_prod), codi_form), cast(costo_cst as char), "
                 "cast(cost06 as char) from prodvtas where right(codi_prod,6)<>'000000'");
    ASSERT_FALSE(r.errorFlag());
    int compared = 0, wrong = 0, large = 0;
    for (; !r.end(); r.skip()) {
        const QString key = Reference::key(r.value(1).trimmed(), QString());
        ASSERT_TRUE(expected.contains(key)) << key.toStdString();
        const QString want = unitsText(expected.value(key) * 100, 4);
        if (r.value(2).trimmed() != want || r.value(3).trimmed() != want) {
            if (++wrong <= 10)
                ADD_FAILURE() << key.toStdString() << " saved "
                              << r.value(2).trimmed().toStdString() << ", exactly "
                              << want.toStdString();
        }
        if (expected.value(key) >= Wide(5000000)) ++large; // 50,000.00 and more
        ++compared;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(compared, int(expected.size()));
    // The company reaches the sizes where a tolerance would round up.
    EXPECT_GT(large, compared / 4);
    EXPECT_DOUBLE_EQ(
        db().run("select costo_cst from prodvtas where codi_prod='Z00000000'").value(1).toDouble(),
        0);
}

// The shared calculation rounds nothing: for the keys of the two lowest levels whose products all
// lie below them (no cycle can be met), and for the batch products, the exact sum; for inputs,
// cost text times rate. The reference works in units of 1e-17 here.
TEST_F(CostForest, TheSharedCalculationAndTheInputCostAreTheExactValues) {
    std::mt19937 rng(20260041);
    const Company company = generate(rng);
    load(company);
    const CurrencyArray rates = MONEDAS(*session);
    QHash<QString, const Input*> inputs;
    for (const Input& in : company.inputs)
        inputs.insert(in.code, &in);
    QHash<QString, const Product*> products;
    for (const Product& p : company.products)
        products.insert(Reference::key(p.code, p.formula), &p);
    // An input item's share in units of 1e-13 (1e-7 x 1e-4 x 1e-2); nothing when it is skipped.
    const auto inputShare = [&](const Item& it) -> std::optional<Wide> {
        const Input* in = inputs.value(it.code);
        if (!in || in->cost7 == 0 || it.consumption4 == 0) return std::nullopt;
        const auto rate = company.rates2.find(in->currency);
        if (rate == company.rates2.end()) return std::nullopt;
        return in->cost7 * it.consumption4 * rate->second;
    };
    // The exact cost in units of 1e-13 of a key with inputs only.
    const auto leafCost = [&](const Product& p) {
        Wide total = 0;
        for (const Item& it : p.items)
            if (it.type == QLatin1String("I")) total += inputShare(it).value_or(0);
        return total;
    };
    int checked = 0;
    for (const Product& p : company.products) {
        if (checked >= 200) break;
        const QChar level = p.code.at(0);
        std::optional<Wide> exact17; // units of 1e-17
        if (p.batch) {
            const Input* in = inputs.value(p.code);
            const auto rate = company.rates2.find(in->currency);
            // Its cost text rounded to 2 decimals, times the rate: 1e-2 x 1e-2, to 1e-17.
            Wide cost = 0;
            if (rate != company.rates2.end())
                cost = divideRounded(in->cost7, 100000) * rate->second;
            exact17 = cost * Wide(10000000000000LL);
        } else if (level == u'A' && p.code.endsWith(u'0')) {
            exact17 = leafCost(p) * 10000;
        } else if (level == u'B') {
            bool below = true;
            Wide total = leafCost(p) * 10000;
            for (const Item& it : p.items) {
                if (it.type != QLatin1String("P") || it.consumption4 == 0) continue;
                const Product* sub = products.value(Reference::key(it.code, it.formula));
                if (!sub) continue; // no product row: nothing to cost
                if (sub->code.at(0) != u'A') {
                    below = false;
                    break;
                }
                total += leafCost(*sub) * it.consumption4; // a sub-product costing 0 adds 0
            }
            if (below) exact17 = total;
        }
        if (!exact17) continue;
        const std::optional<double> got = CALCULACOSTO(*session, p.code, p.formula, false, rates);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, nearest(*exact17, 17)) << p.code.toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 150);
    for (std::size_t i = 0; i < company.inputs.size(); i += 7) {
        const Input& in = company.inputs[i];
        const auto rate = company.rates2.find(in.currency);
        const Wide exact9 = rate == company.rates2.end() ? 0 : in.cost7 * rate->second;
        EXPECT_EQ(COSTO_INSUMO(*session, in.code, rates), nearest(exact9, 9))
            << in.code.toStdString() << " " << in.costText.toStdString();
    }
}

} // namespace
