#pragma once

// The sample practice's messages screen for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// The messages screen's view model over sample feeds, writes answered at once: "admin" (held mails of
// three kinds, sent mails with a failed and an ignored one, a statistics mailing to three patients, open,
// failed and sent letters, feedback, messaging on), "receptionist" (the same, without the settings
// right), "off" (admin, messaging switched off), "empty" (admin, nothing stored yet), "loading" (the feeds
// have not delivered), "private" (a practice without statutory patients), "failing" (the mail settings
// cannot be read).
QObject* sampleCommunicationViewModel(const QString& kind, QObject* parent);
// Resends, ignores and footer requests the sample view model answered so far.
int sampleCommunicationCalls(QObject* viewModel, const QString& what);
// The next answers of the sample: resend and ignore succeed (true) or fail; the footer generator
// answers with HTML, nothing ("") or an error ("throw").
void setSampleCommunicationAnswers(QObject* viewModel, bool succeed, const QString& footer);

}  // namespace halvex::samples
