#pragma once

// The sample practice's rooms and accident insurers for QML tests and screenshots.
#include <QObject>
#include <QString>

#include "data/entities/db/office_document.h"

#include <vector>

namespace halvex::samples {

// The rooms tab: "rooms" (four rooms, writes kept in memory), "empty" (no room), "readonly" (the four
// rooms for a person without the practice-settings right) and "failing" (every write refused).
QObject* sampleRoomsViewModel(const QString& kind, QObject* parent);
// The accident insurers tab with the same kinds ("rooms" is "insurers" here); the catalogue import
// answers 3 added.
QObject* sampleAccidentInsurersViewModel(const QString& kind, QObject* parent);

// The editor of a text patients sign ("datenschutz" or "einwilligung") over the sample practice:
// variant "default" (no stored row), "own" (the practice's own wording stored), "readonly" (no
// practice-settings right) or "noPractice" (the practice record not arrived); saves kept in memory.
QObject* samplePracticeDocumentEditorViewModel(const QString& kind, const QString& variant, QObject* parent);
// The practice's documents of the samples: two uploaded PDFs and the own wording of the consent.
std::vector<OfficeDocument> sampleOfficeDocuments();

}  // namespace halvex::samples
