/*
 * Turns the loaded mails, letter dispatches and patients into the lists of the messages screen:
 * held mails awaiting approval, open letters, sent-mail rows, letter rows and the counts of failed
 * mails. The functions are free and keep no state between calls; a caller first builds a
 * PatientIndex and hands it to the list builders, which take the names from it. The index holds
 * plain pointers, so the patient vector behind it has to outlive it. The returned lists hold
 * copies of the mails. The filter functions only drop elements and keep the order their builder
 * produced.
 */
#include "ui/office/screens/communication/communication_lists.h"

#include "data/services/messages/sent_email_status.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cstdlib>

namespace halvex {

namespace {

// Absent text and text of nothing but whitespace count the same, so a city of " " is a missing
// city.
bool blank(const std::optional<QString>& text) { return !text || text->trimmed().isEmpty(); }

// The identifier is compared without regard to case or outer whitespace: " Statistics_Direct_Send
// " matches too.
bool isStatisticsDirectSend(const SentEmail& mail) {
    return mail.templateIdentifier.trimmed().toLower() == u"statistics_direct_send";
}

// Without a usable key (absent, null or blank) the result is nullopt, and sentEmailEntries then
// groups the mail by send time instead. A value that is not a string is taken as its JSON text, so
// the number 7 and the string "7" give the same key.
std::optional<QString> statisticsBatchKey(const SentEmail& mail) {
    if (!mail.metadata.is_object() || !mail.metadata.contains("batch_id")) return std::nullopt;
    const Json& v = mail.metadata["batch_id"];
    QString text;
    if (v.is_string())
        text = QString::fromStdString(v.get<std::string>());
    else if (v.is_null())
        return std::nullopt;
    else
        text = QString::fromStdString(v.dump());
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}

const Patient* patientOf(const SentEmail& mail, const PatientIndex& patients) {
    // Null stands both for a mail without a patient id and for an id the index does not hold;
    // callers treat the two alike.
    if (!mail.patientId) return nullptr;
    return patients.value(*mail.patientId, nullptr);
}

// The recipient of a mail; each patient's name is formed once per list.
SentEmailRecipientInfo recipientInfoFor(const SentEmail& mail, const PatientIndex& patients,
                                        QHash<const Patient*, QString>& names) {
    const Patient* p = patientOf(mail, patients);
    // The null pointer is a valid key here, so the mails without a known patient share one cached
    // placeholder name.
    auto it = names.find(p);
    if (it == names.end()) it = names.insert(p, patientNameOf(p));
    return SentEmailRecipientInfo{.name = *it, .email = mail.recipientEmail, .imageUrl = p ? p->imageUrl : std::nullopt};
}

// Whether the parts, joined by blanks and lower-cased, contain the (lower-cased) query.
bool contains(const QStringList& parts, const QString& query) { return parts.join(u' ').toLower().contains(query); }

// Whole seconds between two instants, cut toward zero.
qint64 secondsBetween(const Timestamp& a, const Timestamp& b) { return (a.micros() - b.micros()) / 1'000'000; }

}  // namespace

// Stores addresses of the vector's elements: the vector must not be destroyed, resized or
// reordered while the index is in use. If an id occurs twice, the later patient replaces the
// earlier one.
PatientIndex indexPatients(const std::vector<Patient>& patients) {
    PatientIndex out;
    out.reserve(qsizetype(patients.size()));
    for (const Patient& p : patients)
        if (p.id) out.insert(*p.id, &p);
    return out;
}

QString patientNameOf(const Patient* patient) {
    if (!patient) return u"Unbekannter Patient"_qs;
    // Trimming removes the joining blank when one of the two names is empty: "" and "Alt" give
    // "Alt", and two empty names give "", which becomes the placeholder.
    const QString name = QString(patient->firstName + u' ' + patient->lastName).trimmed();
    return name.isEmpty() ? u"Unbekannter Patient"_qs : name;
}

QString letterPatientName(const SentEmail& mail, const PatientIndex& patients) {
    return patientNameOf(patientOf(mail, patients));
}

bool letterPatientMissingAddress(const SentEmail& mail, const PatientIndex& patients) {
    const Patient* p = patientOf(mail, patients);
    // An unknown patient is not reported as lacking an address; the placeholder name already shows
    // that case.
    if (!p) return false;
    return blank(p->street) || blank(p->zip) || blank(p->city);
}

// This is the time that orders and groups the sent mails, so a mail without sentAt still has a
// definite place in the list.
Timestamp sendTimeOf(const SentEmail& mail) { return mail.sentAt ? *mail.sentAt : mail.createdAt; }

std::vector<SentEmail> pendingMailApprovals(const std::vector<SentEmail>& mails) {
    std::vector<SentEmail> out;
    for (const SentEmail& m : mails)
        if (isHeldMail(m)) out.push_back(m);
    std::stable_sort(out.begin(), out.end(), [](const SentEmail& a, const SentEmail& b) {
        // The kind decides first and the creation time only within one kind, so an old mail of a
        // later kind stays below a new one of an earlier kind. Equal times keep the input order,
        // as the sort is stable.
        const int ka = heldMailKindOrder(heldMailKind(a)), kb = heldMailKindOrder(heldMailKind(b));
        if (ka != kb) return ka < kb;
        return a.createdAt < b.createdAt;
    });
    return out;
}

std::vector<SentEmail> filterPendingMails(const std::vector<SentEmail>& held, const PatientIndex& patients,
                                          const QString& query) {
    // The query has to be lower-cased here, since contains() lower-cases only the parts.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return held;
    std::vector<SentEmail> out;
    // The parts are searched as one text joined by blanks, so a query may run from the end of the
    // name into the kind label.
    for (const SentEmail& m : held)
        if (contains({letterPatientName(m, patients), heldMailKindLabel(heldMailKind(m)), m.subject, m.recipientEmail}, q))
            out.push_back(m);
    return out;
}

std::vector<SentEmail> pendingLetters(const std::vector<SentEmail>& mails) {
    std::vector<SentEmail> out;
    for (const SentEmail& m : mails)
        if (!m.deleted && m.provider == u"letter" && m.status == u"pending") out.push_back(m);
    std::stable_sort(out.begin(), out.end(), [](const SentEmail& a, const SentEmail& b) { return a.createdAt < b.createdAt; });
    return out;
}

// Counts letters as well; failedListedEmailsCount is the variant that leaves them out.
int failedEmailsCount(const std::vector<SentEmail>& mails) {
    return int(std::count_if(mails.begin(), mails.end(),
                             [](const SentEmail& m) { return !m.deleted && isFailedEmailNeedingAction(m); }));
}

// Leaves out the same mails as sentEmailEntries does. The two conditions have to change together,
// or the count no longer fits the rows.
int failedListedEmailsCount(const std::vector<SentEmail>& mails) {
    return int(std::count_if(mails.begin(), mails.end(), [](const SentEmail& m) {
        return !m.deleted && m.provider != u"letter" && !isHeldMail(m) && isFailedEmailNeedingAction(m);
    }));
}

// Works in four steps: pick the mails and sort them newest first, index the batch keys, let each
// mail not yet used open a row and gather its group, then order the rows. A failed statistics mail
// neither opens a group nor joins one, so it keeps a row of its own that can open the correction
// dialog.
std::vector<SentEmailListEntry> sentEmailEntries(const std::vector<SentEmail>& mails, const PatientIndex& patients,
                                                 const SentEmailSort& sort) {
    // The listed mails with their send time and the two grouping facts, computed once.
    struct Item {
        // Points into the caller's vector, which stays unchanged during the call; the mail is
        // copied only when its row is built.
        const SentEmail* mail;
        Timestamp sent;
        bool statistics;
        bool needsAction;
        std::optional<QString> batch;
    };
    std::vector<Item> items;
    items.reserve(mails.size());
    for (const SentEmail& m : mails) {
        if (m.deleted || m.provider == u"letter" || isHeldMail(m)) continue;
        const bool statistics = isStatisticsDirectSend(m);
        items.push_back(Item{.mail = &m,
                             .sent = sendTimeOf(m),
                             .statistics = statistics,
                             .needsAction = isFailedEmailNeedingAction(m),
                             .batch = statistics ? statisticsBatchKey(m) : std::nullopt});
    }
    // Both kinds of grouping rely on this order: the head of a row is its newest mail, and the
    // search for a chain may stop at the first gap that is too large.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.sent > b.sent; });

    // The mails of one batch key in list order, so a head finds its group without scanning the rest.
    QHash<QString, std::vector<std::size_t>> batches;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].statistics && !items[i].needsAction && items[i].batch) batches[*items[i].batch].push_back(i);

    std::vector<SentEmailListEntry> entries;
    entries.reserve(items.size());
    // The mails (with an id) already in an earlier row, by their place in the list.
    std::vector<char> used(items.size(), 0);
    QHash<const Patient*, QString> names;
    for (std::size_t h = 0; h < items.size(); ++h) {
        const Item& head = items[h];
        // The mail already stands in the row of a newer head.
        if (used[h]) continue;
        std::vector<std::size_t> group{h};
        if (head.statistics && !head.needsAction) {
            if (head.batch) {
                // The index list also holds the head itself, which is in the group already; j > h
                // leaves it out.
                for (std::size_t j : batches.value(*head.batch))
                    if (j > h) group.push_back(j);
            } else {
                // The gap is measured from the mail that joined last, not from the head. Mails
                // sent 0, 15.9 and 25.9 seconds before a given time form one row, as the gaps are
                // 15.9 and 10 seconds, though the whole row spans more than 15.
                Timestamp reference = head.sent;
                for (std::size_t j = h + 1; j < items.size(); ++j) {
                    const Item& other = items[j];
                    // Mails that cannot join are passed over before the gap is tested, so they
                    // neither end the chain nor move the reference.
                    if (!other.statistics || other.mail->officeId != head.mail->officeId || other.needsAction) continue;
                    // Whole seconds are compared: a gap of 15.9 counts as 15 and joins, a gap of
                    // 16 ends the chain. Later items are older still, so none of them could be
                    // closer.
                    if (std::abs(secondsBetween(reference, other.sent)) > 15) break;
                    group.push_back(j);
                    reference = other.sent;
                }
            }
        }
        SentEmailListEntry entry;
        entry.emails.reserve(group.size());
        entry.recipients.reserve(group.size());
        for (std::size_t j : group) {
            const SentEmail& m = *items[j].mail;
            if (m.id) used[j] = 1;
            entry.emails.push_back(m);
            // Emails and recipients run in parallel only up to the sort by name below; after it,
            // the same position in both lists need not mean the same mail.
            entry.recipients.push_back(recipientInfoFor(m, patients, names));
        }
        // A single mail's row has nothing to sort (the sort would still ask for its buffer).
        if (entry.recipients.size() > 1)
            std::stable_sort(entry.recipients.begin(), entry.recipients.end(),
                             [](const SentEmailRecipientInfo& a, const SentEmailRecipientInfo& b) { return a.name < b.name; });
        // The head, and so the newest mail, stands for the row: its send time and status are what
        // the column sorts compare.
        entry.email = entry.emails.front();
        entries.push_back(std::move(entry));
    }

    // A chosen column replaces the default order altogether; mails needing action then get no
    // place at the top.
    if (sort.column) {
        const QString column = *sort.column;
        // -1, 0, 1 for a before, equal to, after b in ascending order.
        auto compare = [&column](const SentEmailListEntry& a, const SentEmailListEntry& b) -> int {
            if (column == u"patient") return QString::compare(a.displayTitle(), b.displayTitle(), Qt::CaseSensitive);
            if (column == u"sentAt") {
                const Timestamp ta = sendTimeOf(a.email), tb = sendTimeOf(b.email);
                return ta < tb ? -1 : (tb < ta ? 1 : 0);
            }
            if (column == u"status") return QString::compare(a.email.status, b.email.status, Qt::CaseSensitive);
            // An unknown column makes all rows equal, and the stable sort leaves them newest first
            // in either direction.
            return 0;
        };
        if (column == u"patient") {
            // The titles once per entry, not once per comparison.
            std::vector<std::pair<QString, std::size_t>> keys;
            keys.reserve(entries.size());
            for (std::size_t i = 0; i < entries.size(); ++i) keys.emplace_back(entries[i].displayTitle(), i);
            // Descending order swaps the comparison instead of reversing the result, so rows with
            // equal titles stay newest first both ways.
            std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
                const int c = QString::compare(a.first, b.first, Qt::CaseSensitive);
                return sort.ascending ? c < 0 : c > 0;
            });
            std::vector<SentEmailListEntry> sorted;
            sorted.reserve(entries.size());
            // Each index occurs once in keys, so no entry is moved from twice.
            for (const auto& k : keys) sorted.push_back(std::move(entries[k.second]));
            return sorted;
        }
        std::stable_sort(entries.begin(), entries.end(), [&](const SentEmailListEntry& a, const SentEmailListEntry& b) {
            const int c = compare(a, b);
            return sort.ascending ? c < 0 : c > 0;
        });
        return entries;
    }
    // The partition is stable: the rows needing action and the rest each remain newest first.
    std::stable_partition(entries.begin(), entries.end(), opensCorrectionDialog);
    return entries;
}

QString sentMailAvatarLabel(const SentEmailListEntry& entry) {
    if (entry.isBulk()) return entry.avatarLabel();
    const QStringList parts = entry.avatarLabel().trimmed().split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return u"??"_qs;
    QString out;
    // Words after the second are ignored: "anna maria alt" gives "am", upper-cased at the end to
    // "AM".
    if (parts.size() >= 2)
        out = parts[0].left(1) + parts[1].left(1);
    else if (parts[0].size() == 1)
        out = parts[0] + parts[0];
    else
        out = parts[0].left(2);
    return out.toUpper();
}

bool opensCorrectionDialog(const SentEmailListEntry& entry) {
    return entry.emails.size() == 1 && isFailedEmailNeedingAction(entry.emails.front());
}

// Takes the entries by value so that hits can be moved out; a caller that wants to keep its list
// passes a copy.
std::vector<SentEmailListEntry> filterSentEmailEntries(std::vector<SentEmailListEntry> entries, const QString& query) {
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return entries;
    // The joined text puts a blank between the columns, so a query without one cannot span two of
    // them and the cheaper search column by column finds the same rows.
    const bool blank = q.contains(u' ');
    const auto hit = [&q](QStringView text) { return text.contains(q, Qt::CaseInsensitive); };
    const auto matches = [&](const SentEmailListEntry& e) {
        // A query with a blank may span two columns: the joined text. Otherwise each column on its own; a
        // single mail's title and column title are its name, its address line and summary its address.
        if (blank)
            return contains({e.displayTitle(), e.patientColumnTitle(), e.recipientEmailsLine(), e.recipientSummary(),
                             e.displaySubject(), e.displayTemplateTitle()},
                            q);
        if (!e.isBulk())
            return hit(e.displayTitle()) || hit(e.recipientSummary()) || hit(e.displaySubject()) ||
                   hit(e.displayTemplateTitle());
        return hit(e.displayTitle()) || hit(e.patientColumnTitle()) || hit(e.recipientEmailsLine()) ||
               hit(e.recipientSummary()) || hit(e.displaySubject()) || hit(e.displayTemplateTitle());
    };
    std::vector<SentEmailListEntry> out;
    for (SentEmailListEntry& e : entries)
        if (matches(e)) out.push_back(std::move(e));
    return out;
}

std::vector<LetterListEntry> letterEntries(const std::vector<SentEmail>& mails,
                                           const std::vector<LetterDispatch>& dispatches,
                                           const PatientIndex& patients) {
    QHash<qint64, const LetterDispatch*> latest;
    for (const LetterDispatch& d : dispatches) {
        if (!d.sentEmailId || d.deleted) continue;
        // For a mail seen for the first time, operator[] inserts a null pointer, which the next
        // line takes as nothing known yet.
        const LetterDispatch*& known = latest[*d.sentEmailId];
        // The comparison is strict: of two dispatches created at the same time, the one earlier in
        // the input stays.
        if (!known || known->createdAt < d.createdAt) known = &d;
    }
    std::vector<LetterListEntry> out;
    for (const SentEmail& m : mails) {
        if (m.deleted || m.provider != u"letter") continue;
        const LetterDispatch* d = m.id ? latest.value(*m.id, nullptr) : nullptr;
        // The dispatch is copied into the entry, so the result does not depend on the dispatches
        // vector afterwards.
        out.push_back(LetterListEntry{.email = m,
                                      .patientName = letterPatientName(m, patients),
                                      .dispatch = d ? std::optional<LetterDispatch>(*d) : std::nullopt,
                                      .missingAddress = letterPatientMissingAddress(m, patients)});
    }
    // The two halves sort in opposite directions: open letters by creation time with the longest
    // waiting on top, the others by send time with the newest on top.
    std::stable_sort(out.begin(), out.end(), [](const LetterListEntry& a, const LetterListEntry& b) {
        const bool openA = a.email.status == u"pending", openB = b.email.status == u"pending";
        if (openA != openB) return openA;
        if (openA) return a.email.createdAt < b.email.createdAt;
        return sendTimeOf(a.email) > sendTimeOf(b.email);
    });
    return out;
}

std::vector<LetterListEntry> filterLetterEntries(std::vector<LetterListEntry> entries,
                                                 const std::set<QString>& filters, const QString& query) {
    const QString q = query.trimmed().toLower();
    std::vector<LetterListEntry> out;
    for (LetterListEntry& e : entries)
        if ((filters.empty() || filters.count(e.filterKey())) && e.matches(q)) out.push_back(std::move(e));
    return out;
}

}  // namespace halvex
