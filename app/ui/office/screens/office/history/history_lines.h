#pragma once

#include "data/services/audit_log/audit_service.h"

#include <QHash>
#include <QString>
#include <QVariantList>

namespace halvex {

// Therapist id → first and last name.
using TherapistNames = QHash<qint64, QString>;

// The German texts of the audit log's entries.
namespace history {

// Shown unless an update changed only hidden columns.
bool isVisible(const AuditEntry& entry);
// Actor, " hat ", table label, subject, action word, and " (über Fragebogen)" for the questionnaire.
QString sentence(const AuditEntry& entry);
// The lines under the sentence: each {text, imageUrl} (imageUrl empty when there is no thumbnail).
QVariantList changeLines(const AuditEntry& entry, const TherapistNames& names);
// A stored value of a column as shown in a change line.
QString formatValue(const QString& table, const QString& column, const Json& value, const TherapistNames& names);
QString tableLabel(const QString& table);
QString columnLabel(const QString& column);
// Whether the practice-wide history opens the entry's record.
bool opensRecord(const AuditEntry& entry);

}  // namespace history
}  // namespace halvex
