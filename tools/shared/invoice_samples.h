#pragma once

// The sample practice's invoice area for QML tests and screenshots: bank receipts with their invoices,
// and practice records for the settings sections.
#include <QObject>
#include <QString>
#include <QVariant>

namespace halvex::samples {

// An invoice area's view model over sample feeds: "receipts" (paid, partial, over-paid, unassigned,
// other income and an unsettled chargeback), "chargebacks" (the same with three unsettled chargebacks),
// "many" (60 receipts), or "empty" (none).
QObject* sampleInvoiceViewModel(const QString& kind, QObject* parent);
// The invoice screen's view model over the sample practice: "filled" (billable prescriptions, waiting
// and closed invoices of every kind, bank receipts), "noGkv" and "noSettings" (the same without GKV,
// or for a therapist without the settings permission), "exported" (three exported closed invoices),
// "openN" (N waiting invoices, nothing else), "many" (60 billable prescriptions, 60 waiting and 60 closed
// invoices, 60 receipts) or "empty".
QObject* sampleInvoiceScreenViewModel(const QString& kind, QObject* parent);
// A practice record for the settings views: "connected" (every value set, the bank connected),
// "noBank" (the demo practice: values set, no bank), or "defaults" (nothing set, the bank connected).
// `counter` above 0 replaces the invoice counter.
QVariant sampleInvoiceOffice(const QString& kind, qint64 counter = 0);

}  // namespace halvex::samples
