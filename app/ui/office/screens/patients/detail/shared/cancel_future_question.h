#pragma once

#include <QString>

namespace halvex {

// "Termine absagen": the question before a prescription's future appointments are cancelled, in their
// number (the prescription page and the appointment page ask it alike).
inline QString cancelFutureAppointmentsQuestion(int count) {
    if (count == 1) return QStringLiteral("Möchtest du wirklich den zukünftigen Termin dieses Rezepts absagen?");
    return QStringLiteral("Möchtest du wirklich alle %1 zukünftigen Termine dieses Rezepts absagen?").arg(count);
}

}  // namespace halvex
