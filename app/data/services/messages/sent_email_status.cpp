/*
 * Turns the stored status, error text and metadata of a sent mail into label, tooltip and colour,
 * and decides whether someone has to act on it. For skipped mails the error text serves as a
 * reason code, and one set of helpers judges it for display, colour and need for action. A second
 * group handles mails held for approval: it reads their kind and appointment ids from the metadata
 * and drops past appointment lines from their text. Metadata may be missing or oddly typed, so
 * each reader checks types first and falls back to an empty result.
 */
#include "data/services/messages/sent_email_status.h"

#include "core/clock.h"

#include <QRegularExpression>

#include <array>
#include <cstdint>
#include <limits>

namespace halvex {

namespace {

// Label and tooltip of one skip are chosen together, so the two can't contradict each other.
struct SkipDisplay {
    QString label;
    QString tooltip;
};

const QString kDemoReason = u"demo_invalid_email"_qs;

// The skips that never ask a user to act (besides the demo case), with their display.
const std::array<std::pair<QString, SkipDisplay>, 4>& settledSkipReasons() {
    // The array size has to equal the number of rows. A spare slot would hold an empty reason, and
    // a skipped mail without error text would then count as settled.
    static const std::array<std::pair<QString, SkipDisplay>, 4> reasons = {{
        {u"postal_dispatch"_qs,
         {u"Briefversand"_qs, u"Der Patient erhält Post statt E-Mail — der E-Mail-Versand wurde übersprungen."_qs}},
        {u"discarded_by_office"_qs,
         {u"Verworfen"_qs, u"Die Nachricht wurde in der Freigabe verworfen — sie ist nicht versendet worden."_qs}},
        {u"outdated_appointments"_qs,
         {u"Verworfen"_qs,
          u"Alle Termine dieser zurückgehaltenen Nachricht lagen in der Vergangenheit — sie wurde beim Öffnen verworfen."_qs}},
        {u"unsubscribed_all"_qs,
         {u"Abbestellt"_qs,
          u"Der Patient hat alle automatischen E-Mails abbestellt — die Nachricht wurde übersprungen."_qs}},
    }};
    return reasons;
}

// A missing and a blank error text both become empty, so callers need one check only.
QString skipReason(const std::optional<QString>& errorMessage) {
    return errorMessage ? errorMessage->trimmed() : QString();
}

// Either sign is enough: the reason code or the ending of the address. Just the address is
// lower-cased, so the suffix constant has to be in lower case.
bool isDemoSkip(const QString& reason, const QString& recipientEmail) {
    return reason == kDemoReason || recipientEmail.toLower().endsWith(kDemoEmailSuffix);
}

bool isSettledReason(const QString& reason) {
    for (const auto& [r, _] : settledSkipReasons())
        if (r == reason) return true;
    return false;
}

// The order decides: demo and settled reasons come before the user's mark, and so does a patient
// without any address, who keeps "Keine Adresse" even when the mail is ignored. Any other reason,
// also an empty one, is shown as a missing e-mail address.
SkipDisplay skipDisplay(const std::optional<QString>& errorMessage, const QString& recipientEmail, bool ignored) {
    const QString reason = skipReason(errorMessage);
    if (isDemoSkip(reason, recipientEmail))
        return {u"Dummy-E-Mail ignoriert"_qs, u"Platzhalter-Adresse — der Versand wurde übersprungen."_qs};
    for (const auto& [r, display] : settledSkipReasons())
        if (r == reason) return display;
    if (reason == u"missing_email_and_address")
        return {
            u"Keine Adresse"_qs,
            u"Der Patient hat weder eine E-Mail-Adresse noch eine vollständige Anschrift — weder Mail noch Brief ist möglich."_qs};
    if (ignored)
        return {u"Fehlende E-Mail ignoriert"_qs,
                u"Die fehlende E-Mail-Adresse wurde manuell als erledigt markiert."_qs};
    return {u"Fehlende E-Mail"_qs, u"Der Patient hat keine gültige E-Mail-Adresse hinterlegt."_qs};
}

struct KindRow {
    QString kind;
    QString label;
};

// The order of the rows is the rank returned by heldMailKindOrder(). The size 8 is also its answer
// for an unknown kind and the limit in isHeldMail(), so all three must change together when a kind
// is added.
const std::array<KindRow, 8>& heldKinds() {
    static const std::array<KindRow, 8> kinds = {{
        {u"appointment_changes"_qs, u"Terminänderung"_qs},
        {u"new_appointments"_qs, u"Neue Termine"_qs},
        {u"payment_reminder"_qs, u"Zahlungserinnerung"_qs},
        {u"dunning"_qs, u"Mahnung"_qs},
        {u"open_appointments"_qs, u"Offene Termine"_qs},
        {u"recall"_qs, u"Folgerezept-Erinnerung"_qs},
        {u"birthday"_qs, u"Geburtstagsgruß"_qs},
        {u"review_request"_qs, u"Bewertungsanfrage"_qs},
    }};
    return kinds;
}

// Zero gives no text at all, so nothing like "0 Termine" is shown.
QString countLabel(qsizetype n) {
    if (n <= 0) return QString();
    if (n == 1) return u"1 Termin"_qs;
    return QString::number(n) + u" Termine"_qs;
}

}  // namespace

QString normalizedSentEmailStatus(const QString& status) { return status.trimmed().toLower(); }

// Only a JSON true counts; the text "true" or the number 1 does not. Without an object the end
// iterator stands in for "not found".
bool isSentEmailIgnored(const SentEmail& mail) {
    const auto it = mail.metadata.is_object() ? mail.metadata.find("ignored") : mail.metadata.end();
    return it != mail.metadata.end() && it->is_boolean() && it->get<bool>();
}

QString sentEmailStatusLabel(const QString& status, const std::optional<QString>& errorMessage,
                             const QString& recipientEmail, bool ignored) {
    const QString s = normalizedSentEmailStatus(status);
    if (s == u"sent") return u"Gesendet"_qs;
    if (s == u"failed") return u"Fehlgeschlagen"_qs;
    if (s == u"queued") return u"Warteschlange"_qs;
    if (s == u"pending") return u"Wartet auf Freigabe"_qs;
    if (s == u"suppressed") return u"Versand deaktiviert"_qs;
    if (s == u"skipped") return skipDisplay(errorMessage, recipientEmail, ignored).label;
    // An unknown status is shown as stored, not in its trimmed and lower-cased form.
    return status;
}

QString sentEmailStatusTooltip(const QString& status, const std::optional<QString>& errorMessage,
                               const QString& recipientEmail, bool ignored) {
    const QString s = normalizedSentEmailStatus(status);
    if (s == u"sent") return u"Die E-Mail wurde erfolgreich versendet."_qs;
    if (s == u"failed") {
        // The helper is used here just to trim; for a failed mail the text is a real error
        // message, not a reason code.
        const QString error = skipReason(errorMessage);
        if (error.isEmpty()) return u"Der Versand ist fehlgeschlagen."_qs;
        return u"Der Versand ist fehlgeschlagen.\nFehler: "_qs + error;
    }
    if (s == u"queued") return u"Die E-Mail ist in der Warteschlange und wird in Kürze versendet."_qs;
    if (s == u"pending") return u"Die Nachricht wartet auf die Freigabe der Praxis und wurde noch nicht versendet."_qs;
    if (s == u"suppressed") return u"Der Nachrichtenversand war deaktiviert — die E-Mail wurde nicht versendet."_qs;
    if (s == u"skipped") return skipDisplay(errorMessage, recipientEmail, ignored).tooltip;
    return u"Status: "_qs + status;
}

QColor sentEmailStatusColor(const QString& status, const std::optional<QString>& errorMessage,
                            const QString& recipientEmail, bool ignored) {
    const QString s = normalizedSentEmailStatus(status);
    if (s == u"sent") return QColor::fromRgba(kSentEmailGreen);
    if (s == u"failed") return QColor::fromRgba(kSentEmailRed);
    if (s == u"skipped") {
        const QString reason = skipReason(errorMessage);
        // A skipped mail is red only while it is neither demo, settled nor ignored. The mark does
        // not change the colour of a failed mail, which stays red.
        const bool calm = isDemoSkip(reason, recipientEmail) || isSettledReason(reason) || ignored;
        return QColor::fromRgba(calm ? kSentEmailBlue : kSentEmailRed);
    }
    return QColor::fromRgba(kSentEmailBlue);
}

QString sentEmailStatusLabel(const SentEmail& mail) {
    return sentEmailStatusLabel(mail.status, mail.errorMessage, mail.recipientEmail, isSentEmailIgnored(mail));
}
QString sentEmailStatusTooltip(const SentEmail& mail) {
    return sentEmailStatusTooltip(mail.status, mail.errorMessage, mail.recipientEmail, isSentEmailIgnored(mail));
}
QColor sentEmailStatusColor(const SentEmail& mail) {
    return sentEmailStatusColor(mail.status, mail.errorMessage, mail.recipientEmail, isSentEmailIgnored(mail));
}

// The mark is tested first, so an ignored mail needs no action even if it failed. For skipped
// mails the result agrees with the red colour above.
bool isFailedEmailNeedingAction(const SentEmail& mail) {
    if (isSentEmailIgnored(mail)) return false;
    const QString s = normalizedSentEmailStatus(mail.status);
    if (s == u"failed") return true;
    if (s != u"skipped") return false;
    const QString reason = skipReason(mail.errorMessage);
    return !isDemoSkip(reason, mail.recipientEmail) && !isSettledReason(reason);
}

// Accepts the id as an integer or as text, so 42 and " 42 " both give 42. Anything that does not
// read as a whole number gives no id.
std::optional<qint64> mailMetadataInvoiceId(const Json& metadata) {
    if (!metadata.is_object()) return std::nullopt;
    const auto it = metadata.find("invoice_id");
    if (it == metadata.end() || it->is_null()) return std::nullopt;
    if (it->is_number_integer()) {
        // An unsigned value above the signed maximum would turn into a wrong, negative id when
        // converted.
        if (it->is_number_unsigned() && it->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return it->get<qint64>();
    }
    // Other types are tried through their JSON text: 12.5 or true fails to parse and gives no id.
    const QString text = it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

QString heldMailKind(const SentEmail& mail) {
    if (!mail.metadata.is_object()) return QString();
    const auto it = mail.metadata.find("hold_kind");
    if (it == mail.metadata.end() || !it->is_string()) return QString();
    return QString::fromStdString(it->get<std::string>()).trimmed();
}

// The kind must be one from the table: an empty or unknown one has the order 8 and fails the last
// test. Letters are excluded even while they are pending.
bool isHeldMail(const SentEmail& mail) {
    return !mail.deleted && normalizedSentEmailStatus(mail.status) == u"pending" && mail.provider != u"letter" &&
           heldMailKindOrder(heldMailKind(mail)) < 8;
}

bool isHeldAppointmentKind(const QString& kind) {
    return kind == u"appointment_changes" || kind == u"new_appointments";
}

bool isHeldAppointmentMail(const SentEmail& mail) {
    return isHeldMail(mail) && isHeldAppointmentKind(heldMailKind(mail));
}

QString heldMailKindLabel(const QString& kind) {
    for (const KindRow& row : heldKinds())
        if (row.kind == kind) return row.label;
    return u"Nachricht"_qs;
}

// Unknown kinds get 8, one past the last row, and so sort behind the known ones.
int heldMailKindOrder(const QString& kind) {
    const auto& kinds = heldKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (kinds[i].kind == kind) return int(i);
    return 8;
}

bool isHeldMailEditable(const QString& kind) { return kind != u"dunning"; }

// True for six of the eight kinds; the two appointment kinds and unknown ones give false.
bool discardKeepsRowPending(const QString& kind) {
    return kind == u"payment_reminder" || kind == u"dunning" || kind == u"open_appointments" || kind == u"recall" ||
           kind == u"birthday" || kind == u"review_request";
}

// Collects the ids of new, moved and cancelled appointments in one set, so an appointment named in
// two of the lists counts once. Unusable elements are skipped without losing the rest.
std::set<qint64> heldAppointmentIds(const SentEmail& mail) {
    std::set<qint64> ids;
    if (!mail.metadata.is_object()) return ids;
    for (const char* key : {"appointment_ids", "rescheduled_appointment_ids", "cancelled_appointment_ids"}) {
        const auto it = mail.metadata.find(key);
        if (it == mail.metadata.end() || !it->is_array()) continue;
        for (const Json& element : *it) {
            if (element.is_number_integer()) {
                // Too large for a signed id: skipped, as the conversion would wrap.
                if (element.is_number_unsigned() && element.get<quint64>() > quint64(INT64_MAX)) continue;
                ids.insert(element.get<qint64>());
                continue;
            }
            // Ids may also be stored as text: "17" is taken like 17, while an element such as null
            // fails to parse.
            const QString text = element.is_string() ? QString::fromStdString(element.get<std::string>())
                                                     : QString::fromStdString(element.dump());
            bool ok = false;
            const qint64 id = text.trimmed().toLongLong(&ok, 10);
            if (ok) ids.insert(id);
        }
    }
    return ids;
}

std::set<qint64> appointmentIdsWithHeldMail(const std::vector<SentEmail>& mails) {
    std::set<qint64> ids;
    for (const SentEmail& mail : mails) {
        if (!isHeldAppointmentMail(mail)) continue;
        const std::set<qint64> own = heldAppointmentIds(mail);
        ids.insert(own.begin(), own.end());
    }
    return ids;
}

// Prefers the appointment lines in the mail text, because they show which dates are still ahead.
// With three lines of which one is past, the label is "2 Termine". The number of ids is used only
// if there is no text or no line in it is recognised. The kind is checked, but not whether the
// mail is still held.
QString heldAppointmentCountLabel(const SentEmail& mail) {
    if (!isHeldAppointmentKind(heldMailKind(mail))) return QString();
    const auto body = mail.metadata.is_object() ? mail.metadata.find("body_text") : mail.metadata.end();
    if (body != mail.metadata.end() && body->is_string()) {
        const QString text = QString::fromStdString(body->get<std::string>());
        if (!text.trimmed().isEmpty()) {
            const HeldMailPruneResult pruned = prunePastAppointmentLines(text);
            // Lines were found and all are past; without the test for `removed` a text without any
            // dates would end here too.
            if (pruned.removed > 0 && pruned.kept == 0) return u"Termine vorbei"_qs;
            if (pruned.kept > 0) return countLabel(pruned.kept);
        }
    }
    return countLabel(qsizetype(heldAppointmentIds(mail).size()));
}

// Removes the lines whose appointment lies before now and counts recognised lines as removed or
// kept. The date has to open the line, but text may follow "Uhr".
HeldMailPruneResult prunePastAppointmentLines(const QString& text) {
    // Optional bullet, optional "Word:" prefix (a weekday), then "DD.MM.YYYY, H:MM Uhr"; case-sensitive.
    static const QRegularExpression line(
        uR"(^\s*[-•]?\s*(?:[A-Za-zÄÖÜäöüß]+:\s*)?([0-9]{2})\.([0-9]{2})\.([0-9]{4}),\s*([0-9]{1,2}):([0-9]{2})\s*Uhr)"_qs);
    // Read once, so all lines are judged against the same moment.
    const QDateTime now = Clock::now().toLocal().toQDateTime();
    HeldMailPruneResult result;
    QStringList kept;
    const QStringList lines = text.split(u'\n');
    for (const QString& l : lines) {
        const QRegularExpressionMatch m = line.match(l);
        // Greetings, headings and blank lines stay in the text and are not counted.
        if (!m.hasMatch()) {
            kept.append(l);
            continue;
        }
        const int day = m.captured(1).toInt();
        const int month = m.captured(2).toInt();
        const int year = m.captured(3).toInt();
        // Hours and minutes are joined so that a surplus can move into the date: "24:30" is 1470
        // minutes, which is one day more and 30 minutes left, thus 00:30 on the next day. Year 0
        // is replaced below because QDate has none.
        const int minutes = m.captured(4).toInt() * 60 + m.captured(5).toInt();
        // Values beyond their range roll over like calendar arithmetic (day 32 is in the next month).
        const QDate date =
            QDate(year == 0 ? -1 : year, 1, 1).addMonths(month - 1).addDays(qint64(day) - 1 + minutes / (24 * 60));
        const int rest = minutes % (24 * 60);
        const QDateTime at(date, QTime(rest / 60, rest % 60));
        // An appointment starting exactly now is still kept.
        if (at < now) {
            ++result.removed;
        } else {
            ++result.kept;
            kept.append(l);
        }
    }
    // Splitting and joining use the same character, so a text from which nothing is removed comes
    // back unchanged.
    result.text = kept.join(u'\n');
    return result;
}

}  // namespace halvex
