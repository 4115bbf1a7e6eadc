#include "products/formulas/rates.h"

namespace products {

CurrencyArray MONEDAS(common::Session& s) {
    // The latest date of each currency picks its row; the date and currency pair is unique.
    sql::Result r = s.db().run(
        "select c.fecha_c, c.codigo_c, c.valor_c, t.nombre_tab from cambios c "
        "inner join (select codigo_c, max(fecha_c) as fecha_c from cambios group by codigo_c) l "
        "on l.codigo_c=c.codigo_c and l.fecha_c=c.fecha_c "
        "inner join tablas t on t.tipo_tabla='2' and t.codigo_tab=c.codigo_c "
        "order by c.fecha_c desc, c.codigo_c");
    CurrencyArray out;
    if (r.errorFlag()) {
        s.ui().alert(QStringLiteral("Error:;") + s.db().errorText());
        return out;
    }
    out.reserve(std::size_t(r.rowCount()));
    for (; !r.end(); r.skip()) {
        const qint64 code = r.value(2).toInt();
        // A currency listed twice in tablas still gets one entry.
        if (findCurrency(out, code)) continue;
        out.push_back({code, r.value(4).trimmed(), r.value(1).toDate(), r.value(3).toDouble()});
    }
    return out;
}

const Currency* findCurrency(const CurrencyArray& currencies, qint64 code) {
    for (const Currency& c : currencies)
        if (c.code == code) return &c;
    return nullptr;
}

Currency* findCurrency(CurrencyArray& currencies, qint64 code) {
    for (Currency& c : currencies)
        if (c.code == code) return &c;
    return nullptr;
}

} // namespace products
