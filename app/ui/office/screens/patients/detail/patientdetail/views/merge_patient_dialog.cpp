/*
 * Finds out which patient record the user wants to merge with the shown one. The candidates are
 * flattened into a property map of plain values for the QML dialog, which hands back the id of the
 * chosen row. That id travels as a QVariant through the host and is checked before it reaches the
 * caller, so closing the dialog and an unusable answer both end as "none".
 */
#include "ui/office/screens/patients/detail/patientdetail/views/merge_patient_dialog.h"

#include "utils/date_time_formatting.h"

#include <QVariantList>

namespace halvex {

namespace {
// Unset and blank fields both become empty text, which lets the caller drop them with one test.
QString trimmed(const std::optional<QString>& v) { return v.value_or(QString()).trimmed(); }
const QString kDialog = u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/patientdetail/views/MergePatientDialog.qml"_qs;
}  // namespace

QString mergeCandidateDetails(const Patient& p) {
    QStringList parts;
    if (p.birthDate) parts << DateTimeFormatting::formattedDate(p.birthDate->toQDateTime().toLocalTime());
    for (const QString& s : {trimmed(p.phoneNumber), trimmed(p.city), trimmed(p.email)})
        if (!s.isEmpty()) parts << s;
    return parts.isEmpty() ? u"keine weiteren Angaben"_qs : parts.join(u" · "_qs);
}

bool birthDatesDiffer(const Patient& shown, const Patient& candidate) {
    // A missing date is no evidence of a different person, so it never counts as a difference.
    if (!shown.birthDate || !candidate.birthDate) return false;
    return shown.birthDate->toLocal().date() != candidate.birthDate->toLocal().date();
}

QVariantMap mergeDialogProperties(const std::vector<Patient>& candidates, const Patient& shown) {
    QVariantList rows;
    for (const Patient& c : candidates)
        rows << QVariantMap{{u"id"_qs, c.id ? QVariant(*c.id) : QVariant()},
                            {u"name"_qs, (c.firstName + u' ' + c.lastName).trimmed()},
                            {u"details"_qs, mergeCandidateDetails(c)},
                            {u"otherBirthDate"_qs, birthDatesDiffer(shown, c)}};
    return {{u"shownName"_qs, shown.formattedName()}, {u"candidates"_qs, rows}};
}

// Both patients' data are taken by value because the coroutine is suspended while the dialog is
// open. The host is only referenced and must outlive that wait.
QCoro::Task<std::optional<qint64>> showMergePatientDialog(std::vector<Patient> candidates, Patient shown, DialogHost& host) {
    const DialogResult result = co_await host.show(kDialog, mergeDialogProperties(candidates, shown));
    if (!result || !result->isValid()) co_return std::nullopt;
    bool ok = false;
    const qint64 id = result->toLongLong(&ok);
    if (!ok) co_return std::nullopt;
    co_return id;
}

}  // namespace halvex
