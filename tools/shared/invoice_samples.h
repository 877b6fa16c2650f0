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
// A practice record for the settings views: "connected" (every value set, the bank connected),
// "noBank" (the demo practice: values set, no bank), or "defaults" (nothing set, the bank connected).
// `counter` above 0 replaces the invoice counter.
QVariant sampleInvoiceOffice(const QString& kind, qint64 counter = 0);

}  // namespace halvex::samples
