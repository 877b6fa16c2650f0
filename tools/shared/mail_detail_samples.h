#pragma once

// The pages the messages screen opens, over sample mails, for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// The sent-mail detail: "plain" (a plain-text invoice mail with its attachment), "cta" (an HTML mail
// with a call-to-action button and the practice's footer), "collective" (a personalised mailing to 150).
QObject* sampleSentEmailDetail(const QString& kind, QObject* parent);
// The approval of a held mail: "appointments" (one of three appointments past), "dunning", "outdated"
// (every appointment past), "birthday". The backend answers with what setSamplePendingAnswer gave
// ({"ok": true} at first); sampleLastRequest is the JSON text of the last request ("" before one).
QObject* samplePendingMail(const QString& kind, QObject* parent);
void setSamplePendingAnswer(QObject* viewModel, const QString& json);
QString sampleLastRequest(QObject* viewModel);
// How many discards the sample wrote.
int sampleDiscards(QObject* viewModel);
// The letter detail: "missing" (open, the patient without city), "open", "sent".
QObject* sampleLetterDetail(const QString& kind, QObject* parent);
int samplePrints(QObject* viewModel);
// The template editor: "plain" (the birthday greeting), "html", "own" (a practice's own title).
QObject* sampleTemplateEditor(const QString& kind, QObject* parent);
// The unsubscribe section: "empty", "table" (a list read, its column found), "manual" (no column found),
// "result" (after a run), "unreadable".
QObject* sampleUnsubscribeImport(const QString& kind, QObject* parent);

}  // namespace halvex::samples
