/*
 * Reads the reason labels for QML straight from the enum table, so a reason added there appears in
 * the form's list without a change here.
 */
#include "ui/office/screens/therapists/absence_reasons.h"

#include "data/entities/enums/staff_enums.h"

namespace halvex {

QStringList AbsenceReasons::labels() const {
    QStringList out;
    for (const auto& e : EnumTable<AbsenceReason>::entries) out << e.label.toString();
    return out;
}

QString AbsenceReasons::labelOf(const QString& stored) const {
    return label(absenceReasonFromStored(QStringView(stored)));
}

}  // namespace halvex
