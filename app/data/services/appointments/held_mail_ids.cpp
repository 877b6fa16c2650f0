/*
 * Narrows the mails down to pending ones that hold appointment changes, then pools the ids of
 * three metadata lists in one set, so duplicates merge and malformed entries are passed over
 * without throwing.
 */
#include "data/services/appointments/held_mail_ids.h"

namespace halvex {

QSet<qint64> heldAppointmentMailIds(const std::vector<SentEmail>& mails) {
    QSet<qint64> ids;
    for (const SentEmail& mail : mails) {
        if (mail.deleted || mail.status != u"pending" || mail.provider == u"letter") continue;
        if (!mail.metadata.is_object()) continue;
        const auto kind = mail.metadata.find("hold_kind");
        if (kind == mail.metadata.end() || !kind->is_string()) continue;
        const std::string k = kind->get<std::string>();
        if (k != "appointment_changes" && k != "new_appointments") continue;
        for (const char* key : {"appointment_ids", "rescheduled_appointment_ids", "cancelled_appointment_ids"}) {
            const auto list = mail.metadata.find(key);
            if (list == mail.metadata.end() || !list->is_array()) continue;
            for (const Json& element : *list) {
                if (element.is_number_integer()) {
                    // An unsigned value above INT64_MAX would turn negative as qint64:
                    // 9223372036854775808 would become the smallest one.
                    if (element.is_number_unsigned() && element.get<quint64>() > quint64(INT64_MAX)) continue;
                    ids.insert(element.get<qint64>());
                } else if (element.is_string()) {
                    bool ok = false;
                    // " 12 " yields 12, while "12a" leaves `ok` false and is dropped.
                    const qint64 id = QString::fromStdString(element.get<std::string>()).trimmed().toLongLong(&ok);
                    if (ok) ids.insert(id);
                }
            }
        }
    }
    return ids;
}

}  // namespace halvex
