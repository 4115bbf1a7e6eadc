/*
 * Writes a simulated plant history into the database through the same services the application's
 * users call. planFor sizes the run from the options, and History::run drives it. The run writes
 * the catalogues, then for each week writes sales notes and production dates, makes the items that
 * are due and delivers them through transfers and dispatch guides. Monthly steps are added at the
 * first and last week of each month, and the run ends with open documents left in every state.
 * Before each service call the shared session and clock are set to the acting login and moment
 * through as() and at(). Every step returns false through fail(), which keeps only the first
 * error, so the first failure ends the chain and lands in the report.
 */
#include "demo/plant.h"

#include "common/core/decimal.h"
#include "common/sql/sql.h"
#include "demo/dice.h"
#include "demo/master_data.h"
#include "lab/services/batches.h"
#include "lab/services/test_records.h"
#include "production/services/order_notes.h"
#include "production/services/production_orders.h"
#include "production/services/programmes.h"
#include "production/services/voucher_lookups.h"
#include "production/services/voucher_report.h"
#include "production/services/vouchers.h"
#include "products/formulas/cost_text.h"
#include "products/formulas/rates.h"
#include "products/services/cost_sheet.h"
#include "products/services/currencies.h"
#include "products/services/formulas.h"
#include "products/services/inputs.h"
#include "startup/services/mail_settings.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/quantities.h"
#include "stock/services/adjustments.h"
#include "stock/services/inventories.h"
#include "stock/services/monthly_inventories.h"
#include "stock/services/positions.h"
#include "stock/services/transfer_review.h"
#include "stock/services/transfers.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cmath>

using sql::Sql;

namespace demo {

// Scale drives everything linearly. For scale 25 the plan has 3 years ((25+9)/10), 2750 products,
// 250 mixtures, 212 customers and 25000 note items. A scale of zero or less counts as 1, giving 1
// year, 110 products, 10 mixtures, 20 customers and 1000 items.
PlantPlan planFor(const PlantOptions& options, const QDate& today) {
    PlantPlan plan;
    const int n = std::max(1, options.scale);
    // One year per ten units of scale, rounded up: scale 1 to 10 gives 1 year, 11 to 20 gives 2,
    // and anything from 91 up stays at 10.
    plan.years = std::clamp((n + 9) / 10, 1, 10);
    plan.products = 110 * n;
    plan.mixtures = 10 * n;
    plan.customers = 12 + 8 * n;
    plan.noteItems = 1000 * n;
    plan.end = options.end.isValid() ? options.end : today;
    // The span ends on end inclusive and starts the day after the same date `years` years earlier,
    // so it holds exactly that many years of days.
    plan.start = plan.end.addYears(-plan.years).addDays(1);
    return plan;
}

namespace {

// The products at the end of the catalogue (every formula of them, at least this many keys) are
// made for stock, never ordered: the transfers that show the review states carry them without
// touching any order note.
constexpr int kStockKeys = 4;

// An order-note item the history follows until it is delivered.
struct OpenItem {
    // The order note's number, used to reopen the note and to tag vouchers, assignments and
    // dispatch remarks.
    int note = 0;
    int row = 0;     // n_registro
    // Looked up by trimmed code plus formula in productionDates; a key missing from m_productIndex
    // yields 0, the first product.
    int product = 0; // index into the catalogue
    QDate salesDate;
    // The renegotiated date when sales accepted one, otherwise the date production set;
    // produceWeek picks the item up once this falls within two weeks of a Monday.
    QDate productionDate;
    // The requested quantity, which produceWeek cuts for short deliveries so the smaller figure
    // flows into vouchers, transfers and dispatch.
    double quantity = 0;
    bool quality = false; // delivered through the dispatch warehouse's quality control
    bool produced = false;
    bool shortDelivery = false; // delivered in part, then declared fulfilled by both sides
};

// One instance writes one whole history. It holds the plan, the catalogue, the open work queues
// and the report, and it moves the session's user and the clock as each simulated event happens.
class History {
public:
    // The plan is built from the options and the clock's current day; the dice start from the
    // options' seed.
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
        // Both clocks must move together: the application reads the ManualClock, while rows the
        // server stamps itself use the session's `timestamp`. Setting that variable to the epoch
        // seconds keeps the two views of "now" equal.
        const QDateTime when(day, QTime(hour, minute));
        m_clock.set(when);
        sql::Result r =
            m_s.db().run(Sql("set timestamp=") << static_cast<qint64>(when.toSecsSinceEpoch()));
        return !r.errorFlag() || fail(QStringLiteral("set timestamp ") + r.errorText());
    }
    // Clearing the UI messages here means fail() reports only what was said after this login took
    // over.
    void as(const QString& login) {
        m_s.user.codUsuario = login;
        m_ui.clear();
    }
    // No bounds check: callers pass catalogue indices below products.size().
    const PlantProduct& product(int index) const {
        return m_catalogue.products[static_cast<std::size_t>(index)];
    }
    stock::Item itemOf(const PlantProduct& p) const {
        return stock::Item::product(p.code, p.formula);
    }
    // The current on-hand quantity of the item in that warehouse, as the stock ledger computes it.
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
    // Returns the new transfer number, or 0 after recording the failure.
    int openTransfer(int origin, int destination, const QString& subject);
    bool acceptAll(int number);
    // Returns the voucher number, or 0 after recording the failure; each voucher made is queued
    // for confirmation at month end.
    int makeVoucher(const QDate& day, const QString& code, const QString& formula, double quantity,
                    int note);
    // The mixes and inputs the products need, bought, sent to production and mixed on the day.
    bool prepare(const QDate& day, const std::vector<std::pair<int, double>>& products);
    bool noteChanges(production::OpenNote& note, const QDate& day);
    bool declareFulfilled(const OpenItem& item);
    bool monthStart(const QDate& day);
    bool monthEnd(const QDate& day, bool last);
    bool inventories(const QDate& day, bool last);
    bool adjustments(const QDate& day, bool last);
    bool costs(const QDate& day);
    bool laboratory(const QDate& day, bool last);
    bool labLimits(const QDate& day);
    bool programme(const QDate& day);
    bool newPrices();
    bool productionOrder(const QDate& day, const OpenItem& item);
    bool positions(const QDate& day);
    bool finalStates(const QDate& day);
    bool dispatch(const QDate& day, const std::vector<OpenItem*>& delivered);

    common::Session& m_s;
    QuietUi& m_ui;
    core::ManualClock& m_clock;
    Dice m_dice;
    PlantPlan m_plan;
    PlantCatalogue m_catalogue;
    PlantReport m_report;
    // Filled by productionDates and drained by produceWeek, which erases the items it produced.
    std::vector<OpenItem> m_open; // items sent and not yet produced
    // Note numbers sent by sales this week. productionDates dates every one of them and then
    // empties the list.
    std::vector<int> m_dated;     // notes waiting for production's dates
    // Confirmed and emptied by monthEnd, except in the last month, which leaves them entered.
    std::vector<int> m_entered;   // vouchers not confirmed yet
    // Starting rates for currencies 2 and 3. Each month start scales them by a small random factor
    // and writes the new value.
    QHash<qint64, double> m_rates{{2, 930.0}, {3, 1010.0}};
    // Key is code and formula concatenated with no separator, as built in run().
    QHash<QString, int> m_productIndex; // by code and formula
    QHash<QString, int> m_mixIndex;
    // The last dispatch guide number used; dispatch increments it before each guide, so the first
    // guide is 50001.
    qint64 m_guides = 50000;
    // Computed in run() so that no code straddles the boundary. The keys from here on serve only
    // for adjustments-free stock transfers and the final states.
    int m_orderable = 0; // the keys before this index may be ordered

    // The events that chance makes rare: each happens at least once, the first time it may.
    enum class Rare {
        // Each enumerator is a bit position in m_happened, so the count must stay within the bits
        // of an unsigned.
        Late,
        OpenRenegotiation,
        ShortDelivery,
        Suspension,
        Change,
        OutsideLimits,
        RejectedBatch
    };
    // Bit set of the Rare events once() has already fired.
    unsigned m_happened = 0;
    // Used as `m_dice.chance(n) || once(E)`. When chance wins, once() is not evaluated and the bit
    // stays clear, so the next opportunity is forced again. The event is thus guaranteed at the
    // first opportunity where chance fails, and after that only by chance.
    bool once(Rare event) {
        const unsigned bit = 1U << static_cast<unsigned>(event);
        if (m_happened & bit) return false;
        m_happened |= bit;
        return true;
    }
};

// Writes notes until `items` note items have been written. Each note falls on a random weekday of
// the week, between 9:00 and 16:59, for a random customer, and holds one to four items capped by
// what remains. The note is sent right away and queued in m_dated so that Friday's productionDates
// step dates it.
bool History::salesWeek(const QDate& monday, int items) {
    as(kSales);
    // The products are drawn from the orderable keys only, so stock keys never reach an order
    // note.
    const int orderable = m_orderable;
    while (items > 0) {
        if (!at(monday.addDays(m_dice.below(5)), 9 + m_dice.below(8), m_dice.below(60)))
            return false;
        production::NoteHeader header;
        header.date = m_clock.today();
        // below() is used as an index here, so its result stays under the customer count.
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
        // At most four items per note. For example, with 6 items left and a roll of 3, the note
        // gets 3 items and 3 remain.
        const int count = std::min(items, 1 + m_dice.below(4));
        QSet<int> taken;
        for (int i = 0; i < count; ++i) {
            // Linear probing picks distinct products within one note. It ends only if orderable is
            // at least the item count, up to four.
            int p = m_dice.below(orderable);
            while (taken.contains(p))
                p = (p + 1) % orderable;
            taken.insert(p);
            production::ItemInput input;
            input.product = product(p).code;
            input.formula = product(p).formula;
            input.withFormula = true;
            // Quantities are multiples of 50.
            input.quantity = 50.0 * m_dice.between(2, 40);
            // Sales asks for delivery 21, 28, 35 or 42 days after the note date.
            input.salesDate = header.date.addDays(21 + 7 * m_dice.below(4));
            if (!production::itemInputValid(m_s, *note, input, 0) ||
                !production::saveNoteItem(m_s, *note, 0, input))
                return fail(QStringLiteral("item de la nota %1").arg(header.number));
        }
        // Only a sent note is visible to production for dating.
        if (production::sendNote(m_s, *note) != production::Outcome::Done)
            return fail(QStringLiteral("envío de la nota %1").arg(header.number));
        ++m_report.notes;
        m_report.noteItems += count;
        items -= count;
        m_dated.push_back(header.number);
    }
    return true;
}

// Runs on the week's Friday at 11:00 as production. It dates every item of every note sent this
// week, sends the dates, and lets sales answer and change the notes. It then turns each item that
// was not suspended into an OpenItem for produceWeek.
bool History::productionDates(const QDate& day) {
    as(kProductionUser);
    if (!at(day, 11)) return false;
    for (int number : m_dated) {
        auto note = production::openNote(m_s, number);
        if (!note) return fail(QStringLiteral("nota %1").arg(number));
        for (int i = 0; i < static_cast<int>(note->items.size()); ++i) {
            const production::NoteItemRow& item = note->items[static_cast<std::size_t>(i)];
            // Every item must accept a date at this point; a refusal aborts the whole history.
            if (!production::canSetProductionDate(m_s, *note, i))
                return fail(QStringLiteral("fecha de producción, nota %1").arg(number));
            // Most dates keep what sales asked; some come a week late and are renegotiated (the
            // last weeks' requests stay open).
            const bool recent = day > m_plan.end.addDays(-21);
            const bool late =
                m_dice.chance(8) || once(recent ? Rare::OpenRenegotiation : Rare::Late);
            // A late date is a week after the sales date; otherwise it is the sales date itself or
            // a week earlier.
            const QDate date = item.salesDate.addDays(late ? 7 : -7 * m_dice.below(2));
            if (production::setProductionDate(m_s, *note, i, date) != production::Outcome::Done)
                return fail(QStringLiteral("fecha de producción, nota %1").arg(number));
        }
        if (production::sendProductionDates(m_s, *note) != production::Outcome::Done)
            return fail(QStringLiteral("envío de fechas, nota %1").arg(number));
        // The items are reloaded so the rows carry the production requests that noteChanges
        // answers.
        if (!production::reloadItems(m_s, *note))
            return fail(QStringLiteral("nota %1").arg(number));
        if (!noteChanges(*note, day)) return false;
        // noteChanges ends as sales or production depending on its path, so the login is reset
        // before the items are read.
        as(kProductionUser);
        // One roll per note: all its items go through the dispatch warehouse's quality control, or
        // none do.
        const bool quality = m_dice.chance(30);
        for (const production::NoteItemRow& item : note->items) {
            if (item.suspended) continue;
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
            // Only items of 200 or more can be delivered in part; produceWeek then delivers 90% of
            // them.
            open.shortDelivery =
                item.requested >= 200 && (m_dice.chance(3) || once(Rare::ShortDelivery));
            // Stored codes and formulas may carry padding, so they are trimmed to match the keys
            // built from the catalogue.
            open.product = m_productIndex.value(item.code.trimmed() + item.formula.trimmed());
            m_open.push_back(open);
        }
    }
    // Every queued note has been dated by now, so the queue starts empty next week.
    m_dated.clear();
    return true;
}

// Sales answers production's late dates, and now and then changes an item or calls a note off.
bool History::noteChanges(production::OpenNote& note, const QDate& day) {
    using production::Outcome;
    using production::Side;
    const bool recent = day > m_plan.end.addDays(-21);
    as(kSales);
    for (int i = 0; i < static_cast<int>(note.items.size()); ++i) {
        const production::NoteItemRow& item = note.items[static_cast<std::size_t>(i)];
        // Only items that carry a real production request (valid and dated after 1900) are
        // answered.
        if (recent || !item.productionRequest.isValid() || item.productionRequest.year() < 1900)
            continue;
        if (!production::canRenegotiate(m_s, note, i, Side::Sales,
                                        production::Renegotiation::Accept) ||
            production::renegotiate(m_s, note, i, Side::Sales, production::Renegotiation::Accept) !=
                Outcome::Done)
            return fail(QStringLiteral("renegociación, nota %1").arg(note.header.number));
    }
    // Only a note with a single item can be called off, which happens by setting that item's
    // quantity to zero below.
    const bool callOff = note.items.size() == 1 && (m_dice.chance(4) || once(Rare::Suspension));
    // Neither a call-off nor a change this time: the note is left as dated. The first note that
    // reaches here without either is still forced into a change by once().
    if (!callOff && !m_dice.chance(5) && !once(Rare::Change)) return true;
    production::ChangeInput change;
    change.product = note.items.front().code;
    change.formula = note.items.front().formula;
    // A change asks for 100 more than requested; a call-off asks for 0.
    change.quantity = callOff ? 0 : note.items.front().requested + 100;
    if (!production::canRequestChange(m_s, note, 0) ||
        !production::changeInputValid(m_s, note, 0, change) ||
        production::requestChange(m_s, note, 0, change) != Outcome::Done ||
        production::sendChanges(m_s, note) != Outcome::Done)
        return fail(QStringLiteral("cambio, nota %1").arg(note.header.number));
    // Applying the change is production's side of the exchange.
    as(kProductionUser);
    if (production::applyChanges(m_s, note) != Outcome::Done || !production::reloadItems(m_s, note))
        return fail(QStringLiteral("cambio confirmado, nota %1").arg(note.header.number));
    return true;
}

// Closes a short-delivered item as fulfilled: sales asks for it and production confirms it. The
// row is found by its n_registro, because the item's index in the note can differ from the row
// number.
bool History::declareFulfilled(const OpenItem& open) {
    using production::Fulfil;
    using production::Side;
    auto note = production::openNote(m_s, open.note);
    if (!note) return fail(QStringLiteral("nota %1").arg(open.note));
    const auto it =
        std::find_if(note->items.begin(), note->items.end(),
                     [&](const production::NoteItemRow& i) { return i.row == open.row; });
    const int index = static_cast<int>(it - note->items.begin());
    as(kSales);
    if (production::fulfilStep(m_s, *note, index, Side::Sales, Fulfil::Ask) !=
        production::Outcome::Done)
        return fail(QStringLiteral("pedido cumplido (ventas), nota %1").arg(open.note));
    as(kProductionUser);
    return production::fulfilStep(m_s, *note, index, Side::Production, Fulfil::Confirm) ==
               production::Outcome::Done ||
           fail(QStringLiteral("pedido cumplido (producción), nota %1").arg(open.note));
}

// Books a purchase receipt at 8:30 that day as the warehouse login. The supplier's guide in the
// remark is numbered from the report's adjustment count, so each receipt's remark differs.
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

// Counts the transfer in the report only when the server gave it a number.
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

// Accepts each line at exactly the quantity sent, so the transfer is accepted in full with no
// remainder.
bool History::acceptAll(int number) {
    const auto lines = stock::transferLines(m_s, number);
    for (const stock::TransferLine& line : lines)
        if (!stock::setAcceptedQuantity(m_s, number, line.item, line.quantity))
            return fail(QStringLiteral("cantidad aceptada, transferencia %1").arg(number));
    const stock::AcceptOutcome accepted = stock::acceptTransfer(m_s, number);
    return accepted.accepted ||
           fail(QStringLiteral("aceptación de la transferencia %1").arg(number));
}

// Production sends its own output; any other origin is sent by the warehouse. The lines are
// written with their note assignments, keyed by stored code plus formula, and the transfer is
// closed. If closing leaves it in state "5", the lab accepts every line by quality before the
// warehouse accepts the whole transfer.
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
    // The quality step sits between closing and the warehouse's acceptance, so the lab must act
    // first.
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

// For each input, buys the shortfall against production's stock into the raw-material warehouse.
// It then sends all purchases to production in one transfer at 10:00. An input already covered in
// production is neither bought nor sent.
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
    // QHash iteration order is not fixed, so the lines are sorted by code to give the transfer a
    // stable line order.
    std::sort(lines.begin(), lines.end(),
              [](const auto& a, const auto& b) { return a.first.code < b.first.code; });
    if (!at(day, 10)) return false;
    return deliver(kRawMaterial, kProduction, lines, {},
                   QStringLiteral("Materias primas a planta"));
}

// The voucher takes the activities ACTIVIDADES proposes for the item. Each activity gets one or
// two operators on a 07:30 to 15:30 shift. The callback tells GRABARVALE which note the voucher
// belongs to, and 0 means none.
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
        // The first operator is 1 or 2; a second one, numbered from 4, joins some activities.
        a.operators = m_dice.chance(30) ? std::vector<int>{first, 4 + m_dice.below(4)}
                                        : std::vector<int>{first};
        a.start = QStringLiteral("07:30");
        a.end = QStringLiteral("15:30");
    }
    const int number =
        production::GRABARVALE(m_s, kProduction, item, true, [note] { return note; });
    if (number == 0) {
        fail(QStringLiteral("vale de ") + code);
    } else {
        ++m_report.vouchers;
        m_entered.push_back(number);
    }
    return number;
}

// Turns a week's products into what they need. It adds up the mix per product, plus two fixed
// inputs per unit, then works out the mix batches still missing from production's stock and the
// inputs of those batches. All inputs are bought and sent on the given Monday, and the batches are
// kneaded into vouchers on Tuesday at 16:00.
bool History::prepare(const QDate& monday, const std::vector<std::pair<int, double>>& made) {
    // The mixes the bricks are pressed from, and the inputs of both.
    QMap<QString, double> mixes;
    // How many products use each mix; this caps how many batches that mix is split into.
    QHash<QString, int> uses;
    QHash<QString, double> inputs;
    for (const auto& [index, quantity] : made) {
        const PlantProduct& p = product(index);
        // QMap keeps the mixes ordered by code, so batches and their vouchers come out in a stable
        // order.
        mixes[p.mixture] +=
            core::roundedProduct(p.mixturePerUnit, quantity, stock::kQuantityDecimals);
        ++uses[p.mixture];
        inputs[QStringLiteral("200000001")] +=
            core::roundedProduct(0.002, quantity, stock::kQuantityDecimals);
        inputs[QStringLiteral("200000002")] +=
            core::roundedProduct(0.01, quantity, stock::kQuantityDecimals);
    }
    // A mix is kneaded in batches of at least 500 kg, one per item that needs it at most.
    std::vector<std::pair<QString, double>> batches;
    // Worked example: 1730 kg missing for a mix used by two products gives 1730/500 = 3 batches,
    // clamped to 2. Each is ceil(865/10) × 10 = 870 kg, and the mix's inputs are added for both
    // batches.
    for (auto it = mixes.constBegin(); it != mixes.constEnd(); ++it) {
        const double missing =
            it.value() - balance(kProduction, stock::Item::product(it.key(), QString()));
        if (missing <= 0) continue;
        const int count = std::clamp(static_cast<int>(missing / 500), 1, uses.value(it.key()));
        const double kg = std::ceil(missing / count / 10.0) * 10.0;
        const PlantMixture& mix =
            m_catalogue.mixtures[static_cast<std::size_t>(m_mixIndex.value(it.key()))];
        for (int k = 0; k < count; ++k) {
            batches.emplace_back(it.key(), kg);
            for (const auto& [input, perKg] : mix.inputs)
                inputs[input] += core::roundedProduct(perKg, kg, stock::kQuantityDecimals);
        }
    }
    // Inputs must reach production before the mix vouchers consume them, so supply comes first.
    if (!supplyInputs(monday, inputs)) return false;

    as(kProductionUser);
    if (!at(monday.addDays(1), 16)) return false;
    for (const auto& [code, kg] : batches)
        if (makeVoucher(m_clock.today(), code, QString(), kg, 0) == 0) return false;
    return true;
}

// The customers take most notes the day after they are delivered: a dispatch guide of the sales
// system per note, which leaves the stock through the ledger as that system does.
bool History::dispatch(const QDate& day, const std::vector<OpenItem*>& delivered) {
    if (!at(day, 12)) return false;
    as(kWarehouseUser);
    // By note and truck: a large item leaves on two trucks.
    QMap<std::pair<int, int>, std::vector<stock::StockChange>> guides;
    for (const OpenItem* item : delivered) {
        stock::StockChange change;
        change.warehouse = item->quality ? kDispatch : kCentral;
        change.item = itemOf(product(item->product));
        change.docType = QStringLiteral("2");
        change.docDate = day;
        // Only items over 1000 are split: 1500 leaves as 750 and 750, and 1001 as 500 and 501. An
        // item of 1000 or less leaves whole on truck 0.
        const double first =
            item->quantity > 1000 ? std::floor(item->quantity / 2) : item->quantity;
        change.quantity = -first;
        guides[{item->note, 0}].push_back(change);
        if (first == item->quantity) continue;
        change.quantity = first - item->quantity;
        guides[{item->note, 1}].push_back(change);
    }
    for (auto it = guides.begin(); it != guides.end(); ++it) {
        // Some guides are skipped, so those notes' goods stay in stock.
        if (m_dice.chance(10)) continue;
        ++m_guides;
        for (stock::StockChange& change : it.value()) {
            change.docNumber = m_guides;
            // Every change of one guide shares its number and the note in its remark.
            change.remark = QStringLiteral("Nota de pedido %1").arg(it.key().first);
        }
        if (!stock::recordStockChanges(m_s, it.value()))
            return fail(QStringLiteral("guía de despacho %1").arg(m_guides));
    }
    return true;
}

// Makes everything due within two weeks of this Monday. First a production order for the first due
// item. Then mixes and inputs are prepared, and vouchers are entered on Wednesday at 16:00.
// Thursday at 10:00 brings one delivery to central and one to dispatch. Short deliveries are then
// declared fulfilled, the customers take the goods on Friday, and produced items leave m_open.
bool History::produceWeek(const QDate& monday) {
    // What is due within two weeks is made this week.
    std::vector<OpenItem*> batch;
    for (OpenItem& item : m_open)
        if (!item.produced && item.productionDate <= monday.addDays(14)) batch.push_back(&item);
    if (batch.empty()) return true;

    // Only the first item of the week gets a production order.
    if (!productionOrder(monday, *batch.front())) return false;
    std::vector<std::pair<int, double>> made;
    for (OpenItem* item : batch) {
        // The quantity is cut to 90% rounded down to tens: 1000 becomes 900 and 250 becomes 220.
        // The change is stored in the item, so every later step of the week uses it.
        if (item->shortDelivery) item->quantity = 10.0 * std::floor(item->quantity * 0.09);
        made.emplace_back(item->product, item->quantity);
    }
    if (!prepare(monday, made)) return false;

    // Each item is pressed in two runs; its delivery goes out on Thursday.
    if (!at(monday.addDays(2), 16)) return false;
    for (OpenItem* item : batch) {
        const PlantProduct& p = product(item->product);
        // One run per 400 units plus one, at most five: 1000 gives 3 runs of 333, 333 and 334. The
        // last run takes the remainder so the runs add up exactly.
        const int runs = std::min(5, 1 + static_cast<int>(item->quantity / 400));
        const double perRun = std::floor(item->quantity / runs);
        for (int run = 0; run < runs; ++run)
            if (makeVoucher(m_clock.today(), p.code, p.formula,
                            run + 1 < runs ? perRun : item->quantity - perRun * (runs - 1),
                            item->note) == 0)
                return false;
        // Marked only after all its vouchers exist, so the erase at the end removes just the items
        // made this week.
        item->produced = true;
    }
    // Two passes: items without quality control go to central, items with it go to dispatch. An
    // empty pass writes no transfer.
    for (const bool quality : {false, true}) {
        QMap<QString, double> lines;
        QHash<QString, std::vector<stock::NoteAssignment>> assignments;
        QHash<QString, stock::Item> items;
        for (const OpenItem* item : batch) {
            if (item->quality != quality) continue;
            const PlantProduct& p = product(item->product);
            const QString key = p.code + p.formula;
            // Items of the same product and formula share one transfer line, while each note keeps
            // its own assignment of its quantity and sales date.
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
    // Declared after the goods were delivered, so the fulfilled note already shows the reduced
    // quantity delivered.
    for (const OpenItem* item : batch)
        if (item->shortDelivery && !declareFulfilled(*item)) return false;
    if (!dispatch(monday.addDays(4), batch)) return false;
    // Only produced items are dropped; items due later stay for the following Mondays.
    m_open.erase(
        std::remove_if(m_open.begin(), m_open.end(), [](const OpenItem& i) { return i.produced; }),
        m_open.end());
    return true;
}

// The first working day of a month: the new exchange rates, and now and then a supplier's new
// price for a few inputs.
bool History::monthStart(const QDate& day) {
    as(kSupervisor);
    if (!at(day, 8)) return false;
    for (auto it = m_rates.begin(); it != m_rates.end(); ++it) {
        it.value() = core::roundHalfAway(it.value() * (0.98 + m_dice.below(41) / 1000.0), 2);
        const auto rates = products::currencyRates(m_s, it.key());
        if (!rates) return fail(QStringLiteral("cambios"));
        if (std::any_of(rates->begin(), rates->end(),
                        [&](const products::Rate& r) { return r.date == day; }))
            continue;
        if (products::addRate(m_s, it.key(), {day, it.value()}) != products::Write::Done)
            return fail(QStringLiteral("cambio de la moneda %1").arg(it.key()));
    }
    if (day.month() % 3 == 1 && !newPrices()) return false;
    return programme(day);
}

// A supplier's new price list for a few inputs, with the cost log it leaves.
bool History::newPrices() {
    const char* const priced[] = {"101000001", "101000002", "101000004",
                                  "103000001", "102000001", "104000001"};
    for (int k = 0; k < 2; ++k) {
        const QString code = QString::fromLatin1(priced[m_dice.below(6)]);
        const auto before = products::readInput(m_s, code);
        if (!before) return fail(QStringLiteral("insumo ") + code);
        products::Input after = *before;
        const double cost = products::costValue(before->cost) * (1.01 + m_dice.below(5) / 100.0);
        after.cost = QString::number(cost, 'f', cost < 100 ? 2 : 0).replace(u'.', u',');
        if (after.cost == before->cost) continue;
        if (!products::saveInput(m_s, after, before, QStringLiteral("Nueva lista de precios")))
            return fail(QStringLiteral("costo del insumo ") + code);
    }
    return true;
}

// At 17:00 PROCESAR generates the month's inventory sheets, and generating none counts as a
// failure. Each sheet is loaded with stock, counted as the system figure, and then recounted on
// two random rows by the blind counter. The warehouse then processes the sheet. In the last month
// the sheets are left waiting to be counted.
bool History::inventories(const QDate& day, bool last) {
    as(kWarehouseUser);
    if (!at(day, 17)) return false;
    const int generated = stock::PROCESAR(m_s, day.month(), day.year());
    if (generated == 0) return fail(QStringLiteral("inventarios del mes"));
    m_report.inventories += generated;
    const QString period = products::periodCode(day.month(), day.year());
    bool ok = false;
    const auto headers = stock::listInventories(m_s, period, &ok);
    if (!ok) return fail(QStringLiteral("inventarios del mes"));
    // The last month's sheets wait to be counted.
    if (last) return true;
    for (const stock::InventoryHeader& header : headers) {
        as(kWarehouseUser);
        const stock::InventoryItems items =
            stock::loadInventoryItems(m_s, header, stock::ItemsMode::WithStock);
        if (!items.ok || !stock::copySystemToCounted(m_s, header))
            return fail(QStringLiteral("inventario %1").arg(header.number));
        // The blind counter finds a few differences; the reference is not his to see.
        as(kBlindCounter);
        for (int k = 0; k < 2 && !items.rows.empty(); ++k) {
            const stock::InventoryItem& row = items.rows[static_cast<std::size_t>(
                m_dice.below(static_cast<int>(items.rows.size())))];
            // The recount is the rounded system quantity plus a small offset, never below zero;
            // the two draws may hit the same row.
            const double counted =
                std::max(0.0, core::roundHalfAway(row.system, 0) + m_dice.between(-3, 2));
            if (!stock::saveCount(m_s, header, row.code, row.formula, counted))
                return fail(QStringLiteral("conteo del inventario %1").arg(header.number));
        }
        as(kWarehouseUser);
        if (!stock::processInventory(m_s, header).done)
            return fail(QStringLiteral("proceso del inventario %1").arg(header.number));
    }
    return true;
}

// At 15:00 the warehouse books three kinds of stock-out on orderable products. For each kind it
// makes up to 20 random draws looking for a product with at least 20 on hand, and a kind with no
// such product is skipped that month. Except in the last month, the loans booked up to two months
// ago are then reversed.
bool History::adjustments(const QDate& day, bool last) {
    as(kWarehouseUser);
    if (!at(day, 15)) return false;
    // Bricks broken in the central warehouse, samples for a customer, and a loan to a sister
    // plant that must come back.
    bool ok = false;
    const auto types = stock::adjustmentTypes(m_s, &ok);
    if (!ok) return fail(QStringLiteral("tipos de ajuste"));
    // A letter the server does not list yields a default-constructed adjustment type.
    auto type = [&](const char* letter) {
        const auto t =
            std::find_if(types.begin(), types.end(), [&](const stock::AdjustmentType& a) {
                return a.letter == QLatin1String(letter);
            });
        return t == types.end() ? stock::AdjustmentType{} : *t;
    };
    struct Kind {
        const char* letter;
        int warehouse;
        const char* remark;
    };
    const Kind kinds[] = {{"C", kCentral, "Rotura en manipulación"},
                          {"D", kDispatch, "Muestras para cliente"},
                          {"R", kCentral, "Préstamo a planta Coronel"}};
    for (const auto& [letter, warehouse, remark] : kinds) {
        for (int tries = 0; tries < 20; ++tries) {
            const PlantProduct& p = product(m_dice.below(m_orderable));
            const double onHand = balance(warehouse, itemOf(p));
            if (onHand < 20) continue;
            stock::Adjustment a;
            a.date = day;
            a.warehouse = warehouse;
            a.item = itemOf(p);
            // Two percent of the stock, rounded down, and at least one unit: 480 on hand loses 9,
            // and 20 on hand loses 1.
            a.quantity = -std::max(1.0, std::floor(onHand * 0.02));
            a.type = type(letter);
            a.remark = QString::fromUtf8(remark);
            if (!stock::saveAdjustment(m_s, a))
                return fail(QStringLiteral("ajuste ") + QString::fromLatin1(letter));
            ++m_report.adjustments;
            break;
        }
    }
    if (last) return true;
    // The loans of two months ago came back.
    stock::ReversalFilter filter;
    // Only reversible adjustments dated up to two months back are reversed, so the last two
    // months' loans stay pending.
    filter.to = day.addMonths(-2);
    const auto pending = stock::searchReversals(m_s, filter, &ok);
    if (!ok) return fail(QStringLiteral("reversas pendientes"));
    for (const stock::ReversalRow& row : pending)
        if (!stock::reverseAdjustment(m_s, row.record, [] { return true; }).done)
            return fail(QStringLiteral("reversa %1").arg(row.record));
    return true;
}

// At 19:00 the supervisor recalculates every cost with the current currency array and saves it for
// the month. Cost data that cannot be read, or an empty currency array, counts as a failure.
bool History::costs(const QDate& day) {
    as(kSupervisor);
    if (!at(day, 19)) return false;
    auto data = products::readCostData(m_s);
    const products::CurrencyArray rates = products::MONEDAS(m_s);
    if (!data || rates.empty()) return fail(QStringLiteral("datos de costos"));
    products::calculateCosts(*data, rates);
    return products::saveCosts(m_s, *data, rates, day.month(), day.year()) ||
           fail(QStringLiteral("costos del mes"));
}

// Runs on the Saturday of the month's last week. The vouchers are confirmed first, except in the
// last month. Then the adjustments, inventories, costs, laboratory and positions run in that
// order, and the chain stops at the first failure.
bool History::monthEnd(const QDate& day, bool last) {
    // The vouchers of the month are confirmed once it closes, except the last month's.
    if (!last) {
        as(kProductionUser);
        if (!at(day, 12)) return false;
        for (int number : m_entered)
            if (!production::confirmVoucher(m_s, number))
                return fail(QStringLiteral("confirmación del vale %1").arg(number));
        m_entered.clear();
    }
    return adjustments(day, last) && inventories(day, last) && costs(day) &&
           laboratory(day, last) && positions(day);
}

// The limits of the chemistry of the first mixes, set once by the laboratory.
constexpr int kTestedMixes = 6;
// One lower and one upper limit for each of the three values of a chemistry record, by position.
constexpr double kLowerLimits[] = {38.0, 0.0, 3.0};
constexpr double kUpperLimits[] = {46.0, 2.5, 7.0};

// Runs once, at 9:00 on the first day of the history, before any week. It stores the chemistry
// limits of each tested mix: the lower limits go in the record's values and the upper limits in a
// separate array. It then ties the density test to the input that laboratory() tests each month,
// since the lot series depend on that link.
bool History::labLimits(const QDate& day) {
    as(kLabUser);
    if (!at(day, 9)) return false;
    const int mixes = std::min(kTestedMixes, static_cast<int>(m_catalogue.mixtures.size()));
    for (int m = 0; m < mixes; ++m) {
        lab::TestRecord limits;
        limits.date = day;
        limits.time = QStringLiteral("09:00");
        limits.user = kLabUser;
        limits.test = QStringLiteral("QUI");
        limits.itemType = QStringLiteral("P");
        limits.code = m_catalogue.mixtures[static_cast<std::size_t>(m)].code;
        lab::Values upper{};
        for (int k = 0; k < 3; ++k) {
            limits.values[static_cast<std::size_t>(k)] = kLowerLimits[k];
            upper[static_cast<std::size_t>(k)] = kUpperLimits[k];
        }
        if (!lab::saveRecord(m_s, limits, true, lab::Mode::Limits, upper))
            return fail(QStringLiteral("límites de ") + limits.code);
    }
    // The batch input is tested for density and porosity before it is released.
    return lab::associateTest(m_s, QStringLiteral("101000002"), QStringLiteral("DEN")) ||
           fail(QStringLiteral("ensayo del insumo de lotes"));
}

// Every month the laboratory analyses a few mixes (now and then one falls outside its limits) and
// tests a quantity of grog received for batches: most are approved into a lot, some rejected,
// the last month's waits.
bool History::laboratory(const QDate& day, bool last) {
    as(kLabUser);
    if (!at(day, 10)) return false;
    const int mixes = std::min(kTestedMixes, static_cast<int>(m_catalogue.mixtures.size()));
    for (int k = 0; k < 3; ++k) {
        lab::TestRecord result;
        result.date = day;
        result.time = QStringLiteral("10:%1").arg(10 * k, 2, 10, QLatin1Char('0'));
        result.user = kLabUser;
        result.recordType = QStringLiteral("I");
        result.test = QStringLiteral("QUI");
        result.itemType = QStringLiteral("P");
        result.code = m_catalogue.mixtures[static_cast<std::size_t>(m_dice.below(mixes))].code;
        const bool outside = m_dice.chance(15) || once(Rare::OutsideLimits);
        result.conforms = !outside;
        for (int n = 0; n < 3; ++n) {
            const double span = kUpperLimits[n] - kLowerLimits[n];
            const double inside = kLowerLimits[n] + span * (0.2 + 0.6 * m_dice.below(101) / 100.0);
            result.values[static_cast<std::size_t>(n)] =
                core::roundHalfAway(n == 0 && outside ? kLowerLimits[n] - 1.5 : inside, 1);
        }
        result.observation =
            outside ? QStringLiteral("Alúmina bajo especificación") : QStringLiteral("Conforme");
        if (!lab::saveRecord(m_s, result, true, lab::Mode::Results))
            return fail(QStringLiteral("ensayo de ") + result.code);
    }

    const QString input = QStringLiteral("101000002");
    // The 2000 units are received into the batches warehouse as a purchase, which switches the
    // login to the warehouse, so the lab login is restored after.
    if (!receive(day, kBatches, input, 2000)) return false;
    as(kLabUser);
    // A density series of 3 over the received 2000 units. Each of its records then gets two
    // measurements: value 1 from 2.20 to 2.49 and value 2 from 14.0 to 19.9.
    const auto candidate = lab::createSeries(m_s, input, QStringLiteral("DEN"), 3, 2000);
    if (!candidate) return fail(QStringLiteral("lote candidato"));
    const auto sheet = lab::readSeries(m_s, *candidate);
    if (!sheet) return fail(QStringLiteral("series del lote %1").arg(*candidate));
    for (qint64 record : sheet->records)
        if (!lab::writeMeasurement(m_s, *candidate, record, 1, 2.20 + m_dice.below(30) / 100.0) ||
            !lab::writeMeasurement(m_s, *candidate, record, 2, 14.0 + m_dice.below(60) / 10.0))
            return fail(QStringLiteral("medición del lote %1").arg(*candidate));
    // In the last month the candidate lot stays measured and undecided.
    if (last) return true;
    if (m_dice.chance(20) || once(Rare::RejectedBatch))
        return lab::decideCandidate(m_s, *candidate, lab::kRejected) ||
               fail(QStringLiteral("rechazo del lote %1").arg(*candidate));
    lab::Approval approval;
    approval.candidate = *candidate;
    approval.input = input;
    approval.origin = kBatches;
    // An approval gives the lot a new code, dated today, for all 2000 units, kept in the batches
    // warehouse.
    approval.choice = lab::CodeChoice::New;
    approval.lotDate = day;
    approval.quantity = 2000;
    approval.destination = kBatches;
    return lab::approveCandidate(m_s, approval).outcome == lab::ApprovalOutcome::Approved ||
           fail(QStringLiteral("aprobación del lote %1").arg(*candidate));
}

// At the start of a month production plans the oldest open items into a programme.
bool History::programme(const QDate& day) {
    as(kProductionUser);
    if (!at(day, 9, 30)) return false;
    const auto pending = production::loadPendingItems(m_s);
    if (!pending) return fail(QStringLiteral("pendientes de programa"));
    std::vector<production::PendingItem> marked;
    for (const production::PendingItem& item : *pending)
        if (item.programme == 0 && marked.size() < 8) marked.push_back(item);
    if (marked.empty()) return true;
    production::ProgrammeHeader header;
    header.description = QStringLiteral("Programa %1").arg(day.toString(QStringLiteral("MM/yyyy")));
    header.start = day;
    header.end = day.addDays(27);
    const auto made = production::createProgramme(m_s, header, marked, false);
    return (made && made->number != 0) || fail(QStringLiteral("programa de producción"));
}

// Production drafts an order at 8:15 with the product's name and unit and its formula's elements,
// unrounded. Loads grow by one per full 1000 units: 999 needs 1 load and 2500 needs 3.
bool History::productionOrder(const QDate& day, const OpenItem& item) {
    as(kProductionUser);
    if (!at(day, 8, 15)) return false;
    const PlantProduct& p = product(item.product);
    const auto read = production::voucherProduct(m_s, p.code, p.formula);
    const auto elements =
        production::orderElements(m_s, p.code, p.formula, item.quantity, production::kNoRounding);
    if (!read || !elements) return fail(QStringLiteral("orden de producción de ") + p.code);
    production::OrderDraft draft;
    draft.code = p.code;
    draft.formula = p.formula;
    draft.productName = read->description;
    draft.unit = read->unit;
    draft.quantity = item.quantity;
    draft.loads = 1 + static_cast<int>(item.quantity / 1000);
    draft.note = item.note;
    draft.elements = *elements;
    return production::saveOrder(m_s, draft, true) != 0 ||
           fail(QStringLiteral("orden de producción de ") + p.code);
}

// The warehouse keeps where the month's products lie in the central and dispatch stores.
bool History::positions(const QDate& day) {
    as(kWarehouseUser);
    if (!at(day, 16)) return false;
    const int orderable = m_orderable;
    for (const int warehouse : {kCentral, kDispatch}) {
        const stock::Item item = itemOf(product(m_dice.below(orderable)));
        const QString position =
            stock::positionCode(QString(QChar(u'A' + m_dice.below(6))), 1 + m_dice.below(20));
        const auto held = stock::itemPositions(m_s, item);
        if (std::any_of(held.begin(), held.end(), [&](const stock::ItemPosition& p) {
                return p.warehouse == warehouse && p.position == position;
            }))
            continue;
        if (!stock::addPosition(m_s, item, warehouse, position))
            return fail(QStringLiteral("posición ") + position);
    }
    return true;
}

// What the last days leave open: a document of every kind in every state a user meets.
bool History::finalStates(const QDate& day) {
    const int first = m_orderable;
    std::vector<std::pair<int, double>> made;
    // run() keeps at least kStockKeys keys past m_orderable, so first + 3 is always a catalogue
    // index.
    for (int k = 0; k < kStockKeys; ++k)
        made.emplace_back(first + k, 1000);
    const QDate monday = day.addDays(-4);
    // (and 10 more of the first, for the voucher annulled below)
    made.front().second += 10;
    if (!prepare(monday, made)) return false;
    made.front().second -= 10;
    as(kProductionUser);
    if (!at(monday.addDays(2), 9)) return false;
    for (const auto& [index, quantity] : made)
        if (makeVoucher(m_clock.today(), product(index).code, product(index).formula, quantity,
                        0) == 0)
            return false;
    // A voucher saved by mistake and annulled, and two rows kept pending for tomorrow.
    const PlantProduct& annulled = product(first);
    const int wrong = makeVoucher(m_clock.today(), annulled.code, annulled.formula, 10, 0);
    if (wrong == 0 || !production::ANULARVALEPRODUC(m_s, wrong))
        return fail(QStringLiteral("anulación del vale %1").arg(wrong));
    std::vector<production::VoucherItem> pending;
    for (int k = 0; k < 2; ++k) {
        production::VoucherItem item;
        item.product = product(first + k).code;
        item.formula = product(first + k).formula;
        item.quantity = 250;
        item.date = day;
        const auto activities = production::ACTIVIDADES(m_s, {item});
        if (!activities) return fail(QStringLiteral("actividades"));
        item.activities = activities->front();
        pending.push_back(item);
    }
    // These rows are saved as pending vouchers with no number, so they are not in m_entered and
    // are never confirmed.
    if (!production::GRABARPENDIENTES(m_s, kProduction, pending))
        return fail(QStringLiteral("vales pendientes"));

    // Transfers in every state, each with one stock key.
    if (!at(day.addDays(-1), 10)) return false;
    // Returns the transfer number, or 0 when creating it, writing its line or closing it fails.
    // Closing is asked only for the transfers that must leave the editing state.
    auto sent = [&](int destination, int index, double quantity, bool close) {
        const int number =
            openTransfer(kProduction, destination, QStringLiteral("Reposición de stock"));
        const auto header = stock::readTransfer(m_s, number);
        if (number == 0 || !header ||
            !stock::saveTransferLine(m_s, *header, std::nullopt, itemOf(product(index)), quantity))
            return 0;
        if (close && !stock::closeTransfer(m_s, number).closed) return 0;
        return number;
    };
    as(kProductionUser);
    const int editing = sent(kCentral, first, 100, false);
    const int cancelled = sent(kCentral, first + 1, 100, false);
    // The two closed transfers to dispatch wait on quality control; one is left there and the lab
    // rejects the other.
    const int atQuality = sent(kDispatch, first + 2, 100, true);
    const int qualityRejects = sent(kDispatch, first + 3, 100, true);
    const int atDestination = sent(kCentral, first, 100, true);
    const int destinationRejects = sent(kCentral, first + 1, 100, true);
    // 200 are sent and 150 accepted below, which must leave a remainder.
    const int inPart = sent(kCentral, first + 2, 200, true);
    if (!editing || !cancelled || !atQuality || !qualityRejects || !atDestination ||
        !destinationRejects || !inPart)
        return fail(QStringLiteral("transferencias finales"));
    if (!stock::cancelTransfer(m_s, cancelled))
        return fail(QStringLiteral("anulación de transferencia"));
    as(kLabUser);
    if (!stock::rejectByQuality(m_s, qualityRejects, {}).done)
        return fail(QStringLiteral("rechazo de calidad"));
    as(kWarehouseUser);
    if (!stock::rejectAtDestination(m_s, destinationRejects).done)
        return fail(QStringLiteral("rechazo en bodega"));
    if (!stock::setAcceptedQuantity(m_s, inPart, itemOf(product(first + 2)), 150))
        return fail(QStringLiteral("aceptación parcial"));
    // The acceptance must report a remainder; one of zero means the partial case was not produced.
    const stock::AcceptOutcome partial = stock::acceptTransfer(m_s, inPart);
    if (!partial.accepted || partial.remainder == 0)
        return fail(QStringLiteral("aceptación parcial"));
    // openTransfer never sees the remainder transfer that acceptance creates, so it is counted by
    // hand.
    ++m_report.transfers; // the remainder

    // Sales' last notes: one still being written, one sent that production has not dated yet.
    as(kSales);
    if (!at(day, 11)) return false;
    // The first pass saves a note and leaves it unsent. The second sends its note but never queues
    // it in m_dated, so production never dates it.
    for (const bool send : {false, true}) {
        production::NoteHeader header;
        header.date = day;
        header.rut = m_catalogue.customers.front();
        header.priority = QStringLiteral("A");
        header.purchaseOrder = QStringLiteral("OC-%1").arg(10000 + m_report.notes);
        if (!production::saveNoteHeader(m_s, header, true))
            return fail(QStringLiteral("nota final"));
        auto note = production::openNote(m_s, header.number);
        production::ItemInput input;
        input.product = product(0).code;
        input.formula = product(0).formula;
        input.quantity = 500;
        input.salesDate = day.addDays(30);
        if (!note || !production::saveNoteItem(m_s, *note, 0, input))
            return fail(QStringLiteral("nota final"));
        if (send && production::sendNote(m_s, *note) != production::Outcome::Done)
            return fail(QStringLiteral("nota final"));
        ++m_report.notes;
        ++m_report.noteItems;
    }
    return true;
}

// Writes the catalogues with a seed drawn from the dice, indexes them and saves the cutting
// service's formula. It fixes the orderable boundary and turns mail off. Each week then runs in
// order: month start, sales, Friday dates, production, and month end on the month's last Saturday.
// The final states and customer accounts follow, and the clock, server time and mail settings are
// restored before the report is returned.
PlantReport History::run(const std::function<void(const QString&)>& progress) {
    QString error;
    if (!writeMasterData(m_s, m_plan, m_dice.next(), m_catalogue, &error)) {
        m_report.error = QStringLiteral("datos maestros: ") + error;
        return m_report;
    }
    for (int i = 0; i < static_cast<int>(m_catalogue.products.size()); ++i)
        m_productIndex.insert(product(i).code + product(i).formula, i);
    for (int i = 0; i < static_cast<int>(m_catalogue.mixtures.size()); ++i)
        m_mixIndex.insert(m_catalogue.mixtures[static_cast<std::size_t>(i)].code, i);
    // The cutting service's formula, as the formula window writes it.
    as(kSupervisor);
    // Each cut piece adds two lines to the cutting service: its brick goes out ("S") and the piece
    // comes in ("E"), one for one.
    for (const auto& [piece, brick] : m_catalogue.cutPieces) {
        products::ServiceLine out;
        out.type = QStringLiteral("P");
        out.code = brick;
        out.movement = QStringLiteral("S");
        out.quantity = 1;
        products::ServiceLine in = out;
        in.code = piece;
        in.movement = QStringLiteral("E");
        if (!products::saveServiceLine(m_s, kCuttingService, out) ||
            !products::saveServiceLine(m_s, kCuttingService, in)) {
            m_report.error = QStringLiteral("fórmula de servicio: ") + m_ui.messages().join(u' ');
            return m_report;
        }
    }
    // The boundary starts four keys from the end and moves back while the key before it has the
    // same code. With formulas X, X-a and X-b in the last five places, it moves from X-a to X, so
    // all of X's formulas become stock keys. This relies on a code's formulas being adjacent in
    // the catalogue.
    m_orderable = static_cast<int>(m_catalogue.products.size()) - kStockKeys;
    while (m_orderable > 0 && product(m_orderable - 1).code == product(m_orderable).code)
        --m_orderable;
    // A year of notices would flood the mailboxes: mail is off while the history is written.
    const auto mail = startup::readMailSettings(m_s);
    if (!mail) {
        m_report.error = QStringLiteral("mail");
        return m_report;
    }
    // The settings read here are put back after the run, whether or not it succeeded.
    startup::MailSettings quiet = *mail;
    quiet.send = false;
    if (!startup::saveMailSettings(m_s, quiet)) {
        m_report.error = QStringLiteral("mail");
        return m_report;
    }

    // Whole weeks only, so the last few days fall outside the weekly loop and are handled by
    // finalStates.
    const int weeks = static_cast<int>(m_plan.start.daysTo(m_plan.end) / 7);
    // Items per week, rounded up: 1000 items over 52 weeks gives 20 (1051/52). The quota is met
    // after 50 weeks, and min() below leaves the last weeks with no new notes.
    const int perWeek = (m_plan.noteItems + weeks - 1) / std::max(1, weeks);
    int month = m_plan.start.month();
    // The limits must exist before the first monthly analysis, so they are written before the
    // loop.
    bool ok = labLimits(m_plan.start);
    for (int w = 0; ok && w < weeks; ++w) {
        const QDate monday = m_plan.start.addDays(7LL * w);
        // Progress is reported once per new month, with the totals reached before that month's
        // first week runs.
        if (monday.month() != month && progress) {
            progress(QStringLiteral("%1: %2 notas, %3 vales, %4 transferencias")
                         .arg(monday.toString(QStringLiteral("MM/yyyy")))
                         .arg(m_report.notes)
                         .arg(m_report.vouchers)
                         .arg(m_report.transfers));
            month = monday.month();
        }
        const int items = std::min(perWeek, m_plan.noteItems - m_report.noteItems);
        const QDate sunday = monday.addDays(6);
        // The first week, or a Monday whose previous Monday fell in another month: this is the
        // month's first Monday.
        const bool monthStarts = w == 0 || monday.addDays(-7).month() != monday.month();
        // This is the month's last full week when the next Sunday falls in another month, and the
        // final week always closes a month so its figures are processed.
        const bool monthEnds = sunday.addDays(7).month() != sunday.month() || w == weeks - 1;
        ok = (!monthStarts || monthStart(monday)) && salesWeek(monday, items) &&
             productionDates(monday.addDays(4)) && produceWeek(monday) &&
             (!monthEnds || monthEnd(sunday.addDays(-1), w == weeks - 1));
    }
    // The final states and accounts are written only if every week succeeded.
    ok = ok && finalStates(m_plan.end);
    if (ok && !writeAccounts(m_s, m_plan.end, &error)) {
        m_report.error = QStringLiteral("cuentas de clientes: ") + error;
        ok = false;
    }
    // The clock is left at 18:00 on the last day. The server's timestamp then goes back to
    // default, so the session again stamps rows with real time.
    at(m_plan.end, 18);
    m_s.db().run(Sql("set timestamp=default"));
    // Restoring mail always runs; its failure is reported only if nothing failed earlier, keeping
    // the first error.
    if (!startup::saveMailSettings(m_s, *mail) && ok) ok = fail(QStringLiteral("mail"));
    m_report.ok = ok;
    return m_report;
}

} // namespace

// Entry point: a fresh History per call, so no queue or counter carries over between generations.
PlantReport generatePlant(common::Session& s, QuietUi& ui, core::ManualClock& clock,
                          const PlantOptions& options,
                          const std::function<void(const QString&)>& progress) {
    History history(s, ui, clock, options);
    return history.run(progress);
}

} // namespace demo
