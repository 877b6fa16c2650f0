#pragma once

// The sample practice's statistics for QML tests and screenshots.
#include <QObject>
#include <QString>

namespace halvex::samples {

// The statistics view model over fixed lists: "demo" (the demo practice's fifty patients with their
// complaints, a year of appointments, two therapists with their hours and an absence, messaging on,
// finance right), "empty" (no appointment), "loading" (no appointment list yet), "noMessaging" ("demo"
// with messaging switched off), "noFinance" ("demo" without the finance right).
// The patients live round Stuttgart (a few without a place); the practice stays at the map's default place
// until it moves.
QObject* sampleStatisticsViewModel(const QString& kind, QObject* parent);
// Gives the sample practice of `viewModel` a new postcode; "70173" (Stuttgart) and "80331" (München) are
// found by the location lookup, others are not.
void moveSamplePractice(QObject* viewModel, const QString& zip);

// The e-mail to a selection of 23 patients: "plain" (a text with placeholders), "html" (an HTML body),
// "empty" (as the page opens).
QObject* sampleSelectionEmail(const QString& kind, QObject* parent);

}  // namespace halvex::samples
