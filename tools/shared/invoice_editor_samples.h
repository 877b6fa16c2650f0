#pragma once

// The invoice editor over sample drafts for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// An editor's view model without services, holding a sample draft of the practice: "one" (a
// prescription of three lines), "three" (35 lines over three sheets), "empty" (no lines), "dunning"
// (with a booked dunning fee), "noAddress" (a patient without address), "manual" (no prescription, no
// dates), "loading". The editor's own load finds no services and ends before the draft is set.
QObject* sampleInvoiceEditorViewModel(const QString& kind, QObject* parent);

}  // namespace halvex::samples
