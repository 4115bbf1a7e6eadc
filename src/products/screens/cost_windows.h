#pragma once

#include <QString>

namespace common {
class Session;
}

namespace products {

// The cost log window of one input ("Log Costos"): who changed its cost, when, how, from what to
// what and why. Enter or a double click on a row shows its remark; Esc closes.
void LOG_COSTOSINSUMOS(common::Session& s, const QString& code);

// The last monthly costs of one input, newest period first, as the text the "Costos" window
// shows; empty when there are none.
QString monthlyCostsText(common::Session& s, const QString& code);
// Shows them ("Sin datos" when there are none).
void PLANILLACOSTOSBAK(common::Session& s, const QString& code);

} // namespace products
