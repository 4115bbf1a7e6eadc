#include "demo/plant.h"

#include "common/sql/sql.h"
#include "demo/dice.h"
#include "demo/master_data.h"
#include "production/services/order_notes.h"
#include "production/services/voucher_lookups.h"
#include "production/services/voucher_report.h"
#include "production/services/vouchers.h"
#include "startup/services/mail_settings.h"
#include "stock/ledger/ledger.h"
#include "stock/services/adjustments.h"
#include "stock/services/transfer_review.h"
#include "stock/services/transfers.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <cmath>

using sql::Sql;

namespace demo {

PlantPlan planFor(const PlantOptions& options, const QDate& today) {
    PlantPlan plan;
    const int n = std::max(1, options.scale);
    plan.years = std::clamp((n + 9) / 10, 1, 10);
    plan.products = 110 * n;
    plan.mixtures = 10 * n;
    plan.customers = 12 + 8 * n;
    plan.noteItems = 1000 * n;
    plan.end = options.end.isValid() ? options.end : today;
    plan.start = plan.end.addYears(-plan.years).addDays(1);
    return plan;
}

namespace {

// Product keys at the end of the catalogue are made for stock, never ordered: the transfers
// that show the review states carry them without touching any order note.
constexpr int kStockKeys = 4;

// An order-note item the history follows until it is delivered.
struct OpenItem {
    int note = 0;
    int row = 0;     // n_registro
    int product = 0; // index into the catalogue
    QDate salesDate;
    QDate productionDate;
    double quantity = 0;
    bool quality = false; // delivered through the dispatch warehouse's quality control
    bool produced = false;
};

double round4(double v) {
    return std::round(v * 10000.0) / 10000.0;
}

class History {
public:
    History(common::Session& s, QuietUi& ui, core::ManualClock& clock, const PlantOptions& o)
        : m_s(s), m_ui(ui), m_clock(clock), m_dice(o.seed), m_plan(planFor(o, clock.today())) {}

    PlantReport run(const std::function<void(const QString&)>& progress);

private:
    // ---- plumbing
    bool fail(const QString& what) {
        if (m_report.error.isEmpty())
            m_report.error =
                what + QStringLiteral(": ") + m_ui.messages().join(QStringLiteral(" | "));
        return false;
    }
    // Sets the day and hour of what follows, on the session's clock and on the server.
    bool at(const QDate& day, int hour, int minute = 0) {
        const QDateTime when(day, QTime(hour, minute));
        m_clock.set(when);
        sql::Result r =
            m_s.db().run(Sql("set timestamp=") << static_cast<qint64>(when.toSecsSinceEpoch()));
        return !r.errorFlag() || fail(QStringLiteral("set timestamp ") + r.errorText());
    }
    void as(const QString& login) {
        m_s.user.codUsuario = login;
        m_ui.clear();
    }
    const PlantProduct& product(int index) const {
        return m_catalogue.products[static_cast<std::size_t>(index)];
    }
    stock::Item itemOf(const PlantProduct& p) const {
        return stock::Item::product(p.code, p.formula);
    }
    double balance(int warehouse, const stock::Item& item) {
        return stock::STOCK(m_s, warehouse, item);
    }

    // ---- documents
    bool salesWeek(const QDate& monday, int items);
    bool productionDates(const QDate& day);
    bool produceWeek(const QDate& monday);
    bool supplyInputs(const QDate& day, const QHash<QString, double>& needed);
    bool receive(const QDate& day, int warehouse, const QString& input, double quantity);
    // Moves the lines from one warehouse to another through a whole transfer: created, closed and
    // accepted. assignments: per line, the note items it delivers.
    bool deliver(int origin, int destination,
                 const std::vector<std::pair<stock::Item, double>>& lines,
                 const QHash<QString, std::vector<stock::NoteAssignment>>& assignments,
                 const QString& subject);
    int openTransfer(int origin, int destination, const QString& subject);
    bool acceptAll(int number);
    int makeVoucher(const QDate& day, const QString& code, const QString& formula, double quantity,
                    int note);
    bool finalStates(const QDate& day);

    common::Session& m_s;
    QuietUi& m_ui;
    core::ManualClock& m_clock;
    Dice m_dice;
    PlantPlan m_plan;
    PlantCatalogue m_catalogue;
    PlantReport m_report;
    std::vector<OpenItem> m_open; // items sent and not yet produced
    std::vector<int> m_dated;     // notes waiting for production's dates
};

bool History::salesWeek(const QDate& monday, int items) {
    as(kSales);
    const int orderable = static_cast<int>(m_catalogue.products.size()) - kStockKeys;
    while (items > 0) {
        if (!at(monday.addDays(m_dice.below(5)), 9 + m_dice.below(8), m_dice.below(60)))
            return false;
        production::NoteHeader header;
        header.date = m_clock.today();
        header.rut = m_catalogue.customers[static_cast<std::size_t>(
            m_dice.below(static_cast<int>(m_catalogue.customers.size())))];
        header.branch = QString();
        header.purchaseOrder = QStringLiteral("OC-%1").arg(10000 + m_report.notes);
        const char* const priorities[] = {"U", "A", "M", "M", "B"};
        header.priority = QString::fromLatin1(priorities[m_dice.below(5)]);
        if (!production::saveNoteHeader(m_s, header, true))
            return fail(QStringLiteral("nota de pedido"));
        auto note = production::openNote(m_s, header.number);
        if (!note) return fail(QStringLiteral("nota de pedido %1").arg(header.number));
        const int count = std::min(items, 1 + m_dice.below(4));
        QSet<int> taken;
        for (int i = 0; i < count; ++i) {
            int p = m_dice.below(orderable);
            while (taken.contains(p))
                p = (p + 1) % orderable;
            taken.insert(p);
            production::ItemInput input;
            input.product = product(p).code;
            input.formula = product(p).formula;
            input.withFormula = true;
            input.quantity = 50.0 * m_dice.between(2, 40);
            input.salesDate = header.date.addDays(21 + 7 * m_dice.below(4));
            if (!production::itemInputValid(m_s, *note, input, 0) ||
                !production::saveNoteItem(m_s, *note, 0, input))
                return fail(QStringLiteral("item de la nota %1").arg(header.number));
        }
        if (production::sendNote(m_s, *note) != production::Outcome::Done)
            return fail(QStringLiteral("envío de la nota %1").arg(header.number));
        ++m_report.notes;
        m_report.noteItems += count;
        items -= count;
        m_dated.push_back(header.number);
    }
    return true;
}

bool History::productionDates(const QDate& day) {
    as(kProductionUser);
    if (!at(day, 11)) return false;
    for (int number : m_dated) {
        auto note = production::openNote(m_s, number);
        if (!note) return fail(QStringLiteral("nota %1").arg(number));
        for (int i = 0; i < static_cast<int>(note->items.size()); ++i) {
            const production::NoteItemRow& item = note->items[static_cast<std::size_t>(i)];
            if (!production::canSetProductionDate(m_s, *note, i))
                return fail(QStringLiteral("fecha de producción, nota %1").arg(number));
            // Most dates keep what sales asked; some come a week late and are renegotiated.
            const QDate date = item.salesDate.addDays(m_dice.chance(8) ? 7 : -7 * m_dice.below(2));
            if (production::setProductionDate(m_s, *note, i, date) != production::Outcome::Done)
                return fail(QStringLiteral("fecha de producción, nota %1").arg(number));
        }
        if (production::sendProductionDates(m_s, *note) != production::Outcome::Done)
            return fail(QStringLiteral("envío de fechas, nota %1").arg(number));
        if (!production::reloadItems(m_s, *note))
            return fail(QStringLiteral("nota %1").arg(number));
        const bool quality = m_dice.chance(30);
        for (const production::NoteItemRow& item : note->items) {
            OpenItem open;
            open.note = number;
            open.row = item.row;
            open.salesDate = item.salesDate;
            open.productionDate =
                item.renegotiatedDate.isValid() && item.renegotiatedDate.year() > 1900
                    ? item.renegotiatedDate
                    : item.productionDate;
            open.quantity = item.requested;
            open.quality = quality;
            const auto found = std::find_if(m_catalogue.products.begin(),
                                            m_catalogue.products.end(), [&](const PlantProduct& p) {
                                                return p.code == item.code.trimmed() &&
                                                       p.formula == item.formula.trimmed();
                                            });
            open.product = static_cast<int>(found - m_catalogue.products.begin());
            m_open.push_back(open);
        }
    }
    m_dated.clear();
    return true;
}

bool History::receive(const QDate& day, int warehouse, const QString& input, double quantity) {
    as(kWarehouseUser);
    if (!at(day, 8, 30)) return false;
    stock::Adjustment a;
    a.date = day;
    a.warehouse = warehouse;
    a.item = stock::Item::input(input);
    a.quantity = quantity;
    a.type = {kReceiptType, QStringLiteral("Ingreso por compra"), false};
    a.remark = QStringLiteral("Guía proveedor %1").arg(20000 + m_report.adjustments);
    if (!stock::saveAdjustment(m_s, a)) return fail(QStringLiteral("recepción de ") + input);
    ++m_report.adjustments;
    return true;
}

int History::openTransfer(int origin, int destination, const QString& subject) {
    stock::TransferHeader header;
    header.origin = origin;
    header.destination = destination;
    header.subject = subject;
    const int number = stock::createTransfer(m_s, header);
    if (number == 0)
        fail(QStringLiteral("transferencia nueva"));
    else
        ++m_report.transfers;
    return number;
}

bool History::acceptAll(int number) {
    const auto lines = stock::transferLines(m_s, number);
    for (const stock::TransferLine& line : lines)
        if (!stock::setAcceptedQuantity(m_s, number, line.item, line.quantity))
            return fail(QStringLiteral("cantidad aceptada, transferencia %1").arg(number));
    const stock::AcceptOutcome accepted = stock::acceptTransfer(m_s, number);
    return accepted.accepted ||
           fail(QStringLiteral("aceptación de la transferencia %1").arg(number));
}

bool History::deliver(int origin, int destination,
                      const std::vector<std::pair<stock::Item, double>>& lines,
                      const QHash<QString, std::vector<stock::NoteAssignment>>& assignments,
                      const QString& subject) {
    const QString sender = origin == kProduction ? kProductionUser : kWarehouseUser;
    as(sender);
    const int number = openTransfer(origin, destination, subject);
    if (number == 0) return false;
    const auto header = stock::readTransfer(m_s, number);
    if (!header) return fail(QStringLiteral("transferencia %1").arg(number));
    for (const auto& [item, quantity] : lines) {
        const auto given = assignments.constFind(item.storedCode() + item.storedFormula());
        std::optional<std::vector<stock::NoteAssignment>> assigned;
        if (given != assignments.constEnd()) assigned = *given;
        if (!stock::saveTransferLine(m_s, *header, std::nullopt, item, quantity, assigned))
            return fail(QStringLiteral("línea de la transferencia %1").arg(number));
    }
    const stock::CloseOutcome closed = stock::closeTransfer(m_s, number);
    if (!closed.closed) return fail(QStringLiteral("cierre de la transferencia %1").arg(number));
    if (closed.state == QLatin1String("5")) {
        as(kLabUser);
        std::vector<stock::Item> marked;
        for (const auto& line : lines)
            marked.push_back(line.first);
        if (!stock::acceptByQuality(m_s, number, marked).done)
            return fail(QStringLiteral("control de calidad, transferencia %1").arg(number));
    }
    as(kWarehouseUser);
    return acceptAll(number);
}

bool History::supplyInputs(const QDate& day, const QHash<QString, double>& needed) {
    std::vector<std::pair<stock::Item, double>> lines;
    for (auto it = needed.constBegin(); it != needed.constEnd(); ++it) {
        const stock::Item input = stock::Item::input(it.key());
        const double missing = it.value() - balance(kProduction, input);
        if (missing <= 0) continue;
        // Bought by the hundred with a margin, and sent on to production as it is.
        const double bought = std::ceil(missing * 1.1 / 100.0) * 100.0;
        if (!receive(day, kRawMaterial, it.key(), bought)) return false;
        lines.emplace_back(input, bought);
    }
    if (lines.empty()) return true;
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return a.first.code < b.first.code; });
    if (!at(day, 10)) return false;
    return deliver(kRawMaterial, kProduction, lines, {},
                   QStringLiteral("Materias primas a planta"));
}

int History::makeVoucher(const QDate& day, const QString& code, const QString& formula,
                         double quantity, int note) {
    production::VoucherItem item;
    item.product = code;
    item.formula = formula;
    item.quantity = quantity;
    item.date = day;
    const auto activities = production::ACTIVIDADES(m_s, {item});
    if (!activities || activities->empty()) {
        fail(QStringLiteral("actividades de ") + code);
        return 0;
    }
    item.activities = activities->front();
    for (production::VoucherActivity& a : item.activities) {
        const int first = 1 + m_dice.below(2);
        a.operators = m_dice.chance(30) ? std::vector<int>{first, 4 + m_dice.below(4)}
                                        : std::vector<int>{first};
        a.start = QStringLiteral("07:30");
        a.end = QStringLiteral("15:30");
    }
    const int number =
        production::GRABARVALE(m_s, kProduction, item, false, [note] { return note; });
    if (number == 0)
        fail(QStringLiteral("vale de ") + code);
    else
        ++m_report.vouchers;
    return number;
}

bool History::produceWeek(const QDate& monday) {
    // What is due within two weeks is made this week.
    std::vector<OpenItem*> batch;
    for (OpenItem& item : m_open)
        if (!item.produced && item.productionDate <= monday.addDays(14)) batch.push_back(&item);
    if (batch.empty()) return true;

    // The mixes the bricks are pressed from, and the inputs of both.
    QMap<QString, double> mixes;
    QHash<QString, double> inputs;
    for (const OpenItem* item : batch) {
        const PlantProduct& p = product(item->product);
        mixes[p.mixture] += round4(p.mixturePerUnit * item->quantity);
        inputs[QStringLiteral("200000001")] += round4(0.002 * item->quantity);
        inputs[QStringLiteral("200000002")] += round4(0.01 * item->quantity);
    }
    QMap<QString, double> mixKg;
    for (auto it = mixes.constBegin(); it != mixes.constEnd(); ++it) {
        const double missing =
            it.value() - balance(kProduction, stock::Item::product(it.key(), QString()));
        if (missing <= 0) continue;
        const double kg = std::ceil(missing / 10.0) * 10.0;
        mixKg[it.key()] = kg;
        const auto mix = std::find_if(m_catalogue.mixtures.begin(), m_catalogue.mixtures.end(),
                                      [&](const PlantMixture& m) { return m.code == it.key(); });
        for (const auto& [input, perKg] : mix->inputs)
            inputs[input] += round4(perKg * kg);
    }
    if (!supplyInputs(monday, inputs)) return false;

    as(kProductionUser);
    if (!at(monday.addDays(1), 16)) return false;
    for (auto it = mixKg.constBegin(); it != mixKg.constEnd(); ++it)
        if (makeVoucher(m_clock.today(), it.key(), QString(), it.value(), 0) == 0) return false;

    // Each item is pressed in two runs; its delivery goes out on Thursday.
    if (!at(monday.addDays(2), 16)) return false;
    for (OpenItem* item : batch) {
        const PlantProduct& p = product(item->product);
        const double first = std::floor(item->quantity / 2.0);
        if (makeVoucher(m_clock.today(), p.code, p.formula, first, item->note) == 0 ||
            makeVoucher(m_clock.today(), p.code, p.formula, item->quantity - first, item->note) ==
                0)
            return false;
        item->produced = true;
    }
    for (const bool quality : {false, true}) {
        QMap<QString, double> lines;
        QHash<QString, std::vector<stock::NoteAssignment>> assignments;
        QHash<QString, stock::Item> items;
        for (const OpenItem* item : batch) {
            if (item->quality != quality) continue;
            const PlantProduct& p = product(item->product);
            const QString key = p.code + p.formula;
            lines[key] += item->quantity;
            items.insert(key, itemOf(p));
            assignments[key].push_back({item->note, item->salesDate, item->quantity});
        }
        if (lines.isEmpty()) continue;
        std::vector<std::pair<stock::Item, double>> ordered;
        for (auto it = lines.constBegin(); it != lines.constEnd(); ++it)
            ordered.emplace_back(items.value(it.key()), it.value());
        if (!at(monday.addDays(3), 10)) return false;
        if (!deliver(kProduction, quality ? kDispatch : kCentral, ordered, assignments,
                     QStringLiteral("Despacho semanal a pedidos")))
            return false;
    }
    m_open.erase(
        std::remove_if(m_open.begin(), m_open.end(), [](const OpenItem& i) { return i.produced; }),
        m_open.end());
    return true;
}

bool History::finalStates(const QDate&) {
    return true;
}

PlantReport History::run(const std::function<void(const QString&)>& progress) {
    QString error;
    if (!writeMasterData(m_s, m_plan, m_dice.next(), m_catalogue, &error)) {
        m_report.error = QStringLiteral("datos maestros: ") + error;
        return m_report;
    }
    // A year of notices would flood the mailboxes: mail is off while the history is written.
    const auto mail = startup::readMailSettings(m_s);
    if (!mail) {
        m_report.error = QStringLiteral("mail");
        return m_report;
    }
    startup::MailSettings quiet = *mail;
    quiet.send = false;
    if (!startup::saveMailSettings(m_s, quiet)) {
        m_report.error = QStringLiteral("mail");
        return m_report;
    }

    const int weeks = m_plan.start.daysTo(m_plan.end) / 7;
    const int perWeek = (m_plan.noteItems + weeks - 1) / std::max(1, weeks);
    int month = m_plan.start.month();
    bool ok = true;
    for (int w = 0; ok && w < weeks; ++w) {
        const QDate monday = m_plan.start.addDays(7 * w);
        if (monday.month() != month && progress) {
            progress(QStringLiteral("%1: %2 notas, %3 vales, %4 transferencias")
                         .arg(monday.toString(QStringLiteral("MM/yyyy")))
                         .arg(m_report.notes)
                         .arg(m_report.vouchers)
                         .arg(m_report.transfers));
            month = monday.month();
        }
        const int items = std::min(perWeek, m_plan.noteItems - m_report.noteItems);
        ok = salesWeek(monday, items) && productionDates(monday.addDays(4)) && produceWeek(monday);
    }
    ok = ok && finalStates(m_plan.end);
    at(m_plan.end, 18);
    m_s.db().run(Sql("set timestamp=default"));
    if (!startup::saveMailSettings(m_s, *mail) && ok) ok = fail(QStringLiteral("mail"));
    m_report.ok = ok;
    return m_report;
}

} // namespace

PlantReport generatePlant(common::Session& s, QuietUi& ui, core::ManualClock& clock,
                          const PlantOptions& options,
                          const std::function<void(const QString&)>& progress) {
    History history(s, ui, clock, options);
    return history.run(progress);
}

} // namespace demo
