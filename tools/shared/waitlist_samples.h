#pragma once

// The sample practice's waitlist, entry editors and online requests for QML tests and screenshots, on the
// clock's current day.
#include <QObject>
#include <QString>

namespace halvex::samples {

// A waitlist page's view model: "empty", or "entries" (urgent, matched, waiting and expired rows).
QObject* sampleWaitlistViewModel(const QString& kind, QObject* parent);
// An entry editor, loaded: "new" (a patient with an availability text), "existing" (an urgent entry of
// 14 days with a preferred therapist), "short" (three days valid, one week grid).
QObject* sampleWaitlistEntryViewModel(const QString& kind, QObject* parent);
// The requests page's view model: "empty", or "requests" (three open ones, one of them past).
QObject* sampleRequestsViewModel(const QString& kind, QObject* parent);

}  // namespace halvex::samples
