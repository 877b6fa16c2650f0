// What the messages screen's view reads: the tabs with their badges and the rows of each list.
#include "ui/office/screens/communication/communication_view_model.h"

#include "data/entities/email_templates/email_template_defaults.h"
#include "data/services/messages/sent_email_status.h"
#include "ui/shared/views/main_nav_badge.h"
#include "utils/date_time_formatting.h"

#include <QVariantMap>

#include <array>

namespace halvex {

namespace {

// The string views point at literals, which live as long as the program, so the table below can be
// constexpr; tabs() copies them into QStrings for the view.
struct TabEntry {
    QStringView key;
    QStringView label;
    int icon;
};

constexpr std::array<TabEntry, 5> kTabs{{
    {u"terminaenderungen", u"Freigabe", 0xF1BB},
    {u"email", u"E-Mail", 0xE158},
    {u"briefversand", u"Briefversand", 0xE89B},
    {u"feedback", u"Feedback", 0xE87F},
    {u"einstellungen", u"Einstellungen", 0xE8B8},
}};

// A count below 1 gives an invalid QVariant, so the tab keeps its badge key but has no value
// there. badge(3) gives {tone: error, count: 3}.
QVariant badge(int count) {
    if (count < 1) return {};
    return QVariantMap{{u"tone"_qs, int(MainNavBadgeTone::error)}, {u"count"_qs, count}};
}

QString sentText(const SentEmail& m) { return DateTimeFormatting::formattedDateTime(sendTimeOf(m).toLocal().toQDateTime()); }

// A record without an id yields an invalid QVariant instead of 0, so the view cannot take it for a
// real id.
QVariant idOf(const SentEmail& m) { return m.id ? QVariant::fromValue(*m.id) : QVariant(); }

}  // namespace

QVariantList CommunicationViewModel::tabs() const {
    QVariantList out;
    for (const TabEntry& t : kTabs) {
        // As the last entry of kTabs, the settings tab can drop out without moving the others: 5
        // tabs become 4 and the first four keep their positions.
        if (t.key == u"einstellungen" && !m_isAdmin) continue;
        QVariantMap tab{{u"key"_qs, t.key.toString()}, {u"label"_qs, t.label.toString()}, {u"icon"_qs, t.icon}};
        // The badges count the unfiltered lists, so typing in a tab's search shortens its rows but
        // leaves its badge as it was. The feedback tab gets no badge key at all.
        if (t.key == u"terminaenderungen") tab[u"badge"_qs] = badge(int(pendingMailApprovals().size()));
        if (t.key == u"email") tab[u"badge"_qs] = badge(failedEmailsCount());
        if (t.key == u"briefversand") tab[u"badge"_qs] = badge(int(pendingLetters().size()));
        // There is nothing to count here: messaging switched off is shown as a count of 1,
        // switched on as no badge.
        if (t.key == u"einstellungen") tab[u"badge"_qs] = badge(m_messagingEnabled ? 0 : 1);
        out << tab;
    }
    return out;
}

QVariantList CommunicationViewModel::pendingMailRows() const {
    // One index serves both the search and the name in each row; going through
    // filteredPendingMailApprovals() and the member letterPatientName() would build it again for
    // every row.
    const PatientIndex patients = indexPatients(*state().patients);
    QVariantList out;
    for (const SentEmail& m : filterPendingMails(pendingMailApprovals(), patients, m_pendingMailSearch.text()))
        out << QVariantMap{
            {u"id"_qs, idOf(m)},
            {u"patientName"_qs, halvex::letterPatientName(m, patients)},
            {u"kind"_qs, heldMailKindLabel(heldMailKind(m))},
            {u"subject"_qs, m.subject},
            {u"email"_qs, m.recipientEmail},
            {u"appointments"_qs, heldAppointmentCountLabel(m)},
            {u"created"_qs, DateTimeFormatting::formattedDateTime(m.createdAt.toLocal().toQDateTime())},
        };
    return out;
}

QVariantList CommunicationViewModel::sentEmailRows() const {
    QVariantList out;
    for (const SentEmailListEntry& e : filteredSentEmailEntries()) {
        // A bulk entry is a single row whose id, send time and status come from this one record,
        // while its title, subject and addresses come from the entry.
        const SentEmail& head = e.email;
        const bool single = !e.isBulk();
        // The emptiness test must come before front(), which is undefined on an empty vector. Bulk
        // entries and recipients without a picture end up with an empty string.
        const QString photo = single && !e.recipients.empty() ? e.recipients.front().imageUrl.value_or(QString()) : QString();
        out << QVariantMap{
            {u"id"_qs, idOf(head)},
            {u"bulk"_qs, e.isBulk()},
            {u"title"_qs, e.patientColumnTitle()},
            {u"avatarLabel"_qs, sentMailAvatarLabel(e)},
            {u"imageUrl"_qs, photo.trimmed()},
            {u"email"_qs, single ? e.recipientSummary() : e.recipientEmailsLine()},
            {u"subject"_qs, e.displaySubject()},
            {u"template"_qs, e.displayTemplateTitle()},
            {u"sent"_qs, sentText(head)},
            {u"statusLabel"_qs, sentEmailStatusLabel(head)},
            {u"statusColor"_qs, sentEmailStatusColor(head)},
            {u"statusTooltip"_qs, sentEmailStatusTooltip(head)},
            {u"opensCorrection"_qs, opensCorrectionDialog(e)},
        };
    }
    return out;
}

QVariantMap CommunicationViewModel::correctionOf(qint64 mailId) const {
    // The search runs over all mails of the state and not over the filtered rows, so a search text
    // that hides the row does not empty the dialog.
    const auto mail = mailById(mailId);
    if (!mail) return {};
    return QVariantMap{
        {u"id"_qs, mailId},
        {u"statusLabel"_qs, sentEmailStatusLabel(mail->status, mail->errorMessage, mail->recipientEmail, false)},
        {u"subject"_qs, mail->subject},
        {u"address"_qs, mail->recipientEmail},
    };
}

QVariantList CommunicationViewModel::letterRows() const {
    QVariantList out;
    for (const LetterListEntry& e : filteredLetterEntries())
        out << QVariantMap{
            {u"id"_qs, idOf(e.email)},
            {u"patientName"_qs, e.patientName},
            {u"subject"_qs, e.email.subject},
            {u"created"_qs, DateTimeFormatting::formattedDateTime(e.email.createdAt.toLocal().toQDateTime())},
            {u"statusLabel"_qs, e.statusLabel()},
            {u"statusColor"_qs, e.statusColor()},
            {u"statusTooltip"_qs, e.statusTooltip()},
        };
    return out;
}

QVariantList CommunicationViewModel::letterFilterChips() const {
    QVariantList out;
    // The option keys must be the same strings that toggleLetterFilter() stores: with
    // letterFilters {"failed", "open"} just the chips with those two keys are selected.
    for (const LetterFilterOption& o : LetterFilterOption::all())
        out << QVariantMap{{u"key"_qs, o.key},
                           {u"label"_qs, o.label},
                           {u"color"_qs, o.color},
                           {u"selected"_qs, state().letterFilters.count(o.key) > 0}};
    return out;
}

QVariantList CommunicationViewModel::templateTiles() const {
    QVariantList out;
    // A tile's position is the index that openTemplate() takes, so the tiles have to follow
    // definitions() in order with none skipped.
    for (const EmailTemplateDefinition& d : EmailTemplateDefaults::definitions()) out << QVariantMap{{u"title"_qs, d.title}};
    return out;
}

void CommunicationViewModel::openTemplate(int index) {
    const auto& definitions = EmailTemplateDefaults::definitions();
    // The range is checked before the cast to size_t, which would turn -1 into a huge index. An
    // unset callback is caught here too, since calling an empty std::function throws.
    if (index < 0 || index >= int(definitions.size()) || !m_deps.openTemplate) return;
    const EmailTemplateDefinition& d = definitions[std::size_t(index)];
    m_deps.openTemplate(context(), d.title, resolveTemplateText(d));
}

QString CommunicationViewModel::resolveTemplateText(const EmailTemplateDefinition& d) const {
    // Two passes let a match by identifier win wherever it stands. If the first record matches
    // only by title and the second by identifier, the second is returned; one loop testing both
    // would return the first.
    for (const EmailTemplate& t : *state().emailTemplates)
        if (!t.deleted && t.identifier == d.identifier) return t.body;
    for (const EmailTemplate& t : *state().emailTemplates)
        if (!t.deleted && t.title == d.title) return t.body;
    // Without a formalSalutation callback the flag is false, which selects the body for the
    // informal address.
    return d.body(m_deps.formalSalutation && m_deps.formalSalutation());
}

QVariantList CommunicationViewModel::reviewFeedbackRows() const {
    QVariantList out;
    // createdAt is already local time here, so it is formatted without the toLocal() step that the
    // mail rows need.
    for (const PatientReviewFeedbackEntry& e : m_reviewFeedback)
        out << QVariantMap{{u"id"_qs, e.id},
                           {u"date"_qs, DateTimeFormatting::formattedDate(e.createdAt)},
                           {u"message"_qs, e.message}};
    return out;
}

}  // namespace halvex
