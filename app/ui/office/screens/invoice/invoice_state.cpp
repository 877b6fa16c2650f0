/*
 * Turns the invoice screen's enums and sets into the names, pills and lists that the state's
 * properties read. Enum values serve directly as array positions, both for the tab names and for
 * the table that holds name, colour and tooltip of a billable reason. Order is therefore part of
 * the contract: an enum and its array have to change together.
 */
#include "ui/office/screens/invoice/invoice_state.h"

#include "data/billing/invoice_rules.h"

namespace halvex {

namespace {

struct BillableReasonEntry {
    BillableReason member;
    const char16_t* name;
    quint32 color;
    const char16_t* tooltip;
};

// Rows are found by position and `member` is not compared, so they must stand in the enum's order;
// two swapped rows would show the wrong name, colour and tooltip without any error.
constexpr BillableReasonEntry kBillableReasons[] = {
    {BillableReason::manual, u"manual", kInvoiceGreen,
     u"Das Rezept wurde manuell als abrechenbar markiert."},
    {BillableReason::manualOrphan, u"manualOrphan", kInvoiceGreen,
     u"Termine ohne Rezept, manuell als abrechenbar markiert."},
    {BillableReason::complete, u"complete", kInvoiceGreen,
     u"Alle Termine des Rezepts sind abgeschlossen — es kann abgerechnet werden."},
    {BillableReason::stale, u"stale", kInvoiceTeal,
     u"Die Frist ist abgelaufen: Der letzte Termin liegt lange zurück und der Patient hat auf die Erinnerung "
     u"nicht reagiert — bitte prüfen und abrechnen."},
    {BillableReason::patientRequest, u"patientRequest", kInvoiceGreen,
     u"Der Patient hat per E-Mail bestätigt, dass er keine weiteren Termine benötigt — das Rezept kann "
     u"abgerechnet werden."},
    {BillableReason::staleOrphan, u"staleOrphan", kInvoiceTeal,
     u"Termine ohne Rezept, deren letzter lange zurückliegt — bitte prüfen und abrechnen."},
};

// The index is not checked: each reason passed in needs its row in the table.
const BillableReasonEntry& reasonEntryOf(BillableReason reason) { return kBillableReasons[int(reason)]; }

// A std::set iterates in ascending order, so the texts come out sorted and without duplicates,
// whatever the order of selection; an empty set gives an empty list.
template <typename Set>
QStringList stateSetTexts(const Set& set) {
    QStringList out;
    for (const QString& s : set) out << s;
    return out;
}

}  // namespace

QString toString(InvoiceTabKind kind) {
    // Indexed by the enum value: gkv is 1 and gives "InvoiceTabKind.gkv". A new tab needs its name
    // here at the same position.
    static const char16_t* const names[] = {u"abrechenbar", u"gkv", u"warten", u"abgeschlossen", u"kontoeingaenge",
                                            u"einstellungen"};
    return u"InvoiceTabKind."_qs + QString::fromUtf16(names[int(kind)]);
}

const std::vector<InvoiceTabKind>& allInvoiceTabKinds() {
    static const std::vector<InvoiceTabKind> all = {InvoiceTabKind::abrechenbar,   InvoiceTabKind::gkv,
                                                    InvoiceTabKind::warten,        InvoiceTabKind::abgeschlossen,
                                                    InvoiceTabKind::kontoeingaenge, InvoiceTabKind::einstellungen};
    return all;
}

QString billableReasonName(BillableReason reason) { return QString::fromUtf16(reasonEntryOf(reason).name); }

// The label comes from billableReasonLabel; only colour and tooltip are taken from the table.
BillableReasonPill billableReasonPillOf(BillableReason reason) {
    const BillableReasonEntry& e = reasonEntryOf(reason);
    return {.color = e.color, .label = billableReasonLabel(reason), .tooltip = QString::fromUtf16(e.tooltip)};
}

QVariantList InvoiceState::pdfBusyInvoiceIdList() const {
    QVariantList out;
    for (qint64 id : pdfBusyInvoiceIds) out << id;
    return out;
}

QStringList InvoiceState::selectedBankTransactionStatusList() const { return stateSetTexts(selectedBankTransactionStatuses); }
QStringList InvoiceState::selectedBillableReasonList() const { return stateSetTexts(selectedBillableReasons); }
QStringList InvoiceState::selectedInvoiceStatusList() const { return stateSetTexts(selectedInvoiceStatuses); }

}  // namespace halvex
