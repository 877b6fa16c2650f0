/*
 * Turns an iCalendar file into appointments for known patients in two steps. Matching is pure
 * computation: it decodes and parses the bytes, drops past events and assigns the others by the
 * names in their titles. Importing takes such matches, leaves out the ones already present,
 * creates one prescription per patient and stores the appointments in batches. Both matching and
 * the counts it reports depend on the current local day. An oversized or foreign file ends in
 * CalendarFileError, a refused batch in the exception of the entity service.
 */
#include "data/services/calendar_import/calendar_import_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/prescription.h"
#include "data/services/universal/universal_entity_service.h"

#include <QStringDecoder>

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace halvex {

CalendarImportService::CalendarImportService(UniversalEntityService& entities) : m_entities(entities) {}

QString CalendarImportService::decodeBytes(const QByteArray& bytes) {
    QByteArrayView data(bytes);
    if (data.size() >= 3 && data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
    // Line folding counts bytes and may split a multi-byte character, so lines are joined before
    // decoding; the other way round, the halves would be decoding errors.
    const QByteArray unfolded = IcsParser::unfoldBytes(data.toByteArray());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens when the result is assigned to a QString, so hasError() is meaningful
    // only after this line.
    QString text = utf8.decode(unfolded);
    if (!utf8.hasError()) return text;
    // One invalid byte is enough to read the whole file as Latin-1, which accepts every byte.
    return QString::fromLatin1(unfolded);
}

// Brings titles and names to one form: lowercase a-z, digits and single spaces. "KG Weiß, Jürgen"
// becomes "kg weiss juergen". Lowercasing comes first, so the four replacements also catch capital
// umlauts. Other letters turn into spaces.
QString CalendarImportService::normalize(const QString& text) {
    QString lower = text.toLower();
    lower.replace(u"ä"_qs, u"ae"_qs);
    lower.replace(u"ö"_qs, u"oe"_qs);
    lower.replace(u"ü"_qs, u"ue"_qs);
    lower.replace(u"ß"_qs, u"ss"_qs);
    for (QChar& c : lower)
        if (!((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'))) c = u' ';
    return lower.simplified();
}

CalendarMatchResult CalendarImportService::matchFromBytes(const QByteArray& bytes,
                                                          const std::vector<Patient>& patients) {
    // Checked before decoding, so an oversized file is neither copied nor parsed.
    if (bytes.size() > kMaxFileBytes) throw CalendarFileError("Die Kalenderdatei ist zu groß (höchstens 10 MB).");
    const QString text = decodeBytes(bytes);
    // An empty file passes and goes on as empty text; the header is demanded only where there is
    // content.
    if (!text.isEmpty() && !text.contains(u"BEGIN:VCALENDAR"_qs))
        throw CalendarFileError("Die Datei ist keine iCalendar-Datei (.ics).");
    const IcsParseResult parsed = IcsParser::read(text);
    if (parsed.events.size() > kMaxEvents)
        throw CalendarFileError("Die Kalenderdatei enthält zu viele Termine (höchstens 20.000).");
    CalendarMatchResult result = matchEvents(parsed.events, patients);
    // Only what lies from today on would have been imported.
    const Timestamp today = Timestamp::localMidnight(Clock::now().toLocal().date());
    result.cancelled = int(std::count_if(parsed.cancelled.begin(), parsed.cancelled.end(),
                                         [&today](const Timestamp& start) { return !(start < today); }));
    // An entry without a date is kept, since nothing shows that it is past.
    for (const IcsUnreadableEvent& e : parsed.unreadable)
        if (!e.date || *e.date >= today.date()) result.unreadable.push_back(e);
    return result;
}

namespace {

// Points into the caller's patient list, which must stay unchanged while candidates are in use.
struct NormalizedPatient {
    const Patient* patient;
    QString first, last;
};

}  // namespace

CalendarMatchResult CalendarImportService::matchEvents(const std::vector<IcsEvent>& events,
                                                       const std::vector<Patient>& patients) {
    std::vector<NormalizedPatient> candidates;
    for (const Patient& p : patients) {
        // A match is passed on by patient id, which is read below without another check.
        if (!p.id) continue;
        NormalizedPatient n{&p, normalize(p.firstName), normalize(p.lastName)};
        // An empty last name would be contained in every title.
        if (!n.last.isEmpty()) candidates.push_back(std::move(n));
    }
    const Timestamp today = Timestamp::localMidnight(Clock::now().toLocal().date());
    CalendarMatchResult result;
    for (const IcsEvent& e : events) {
        // The start decides: an event from earlier today still counts, one that began yesterday
        // does not, even if it is still running. Past events do not raise `skipped`.
        if (e.start < today) continue;
        const QString title = normalize(e.summary);
        const NormalizedPatient* best = nullptr;
        qsizetype bestScore = -1;
        if (!title.isEmpty()) {
            for (const NormalizedPatient& c : candidates) {
                if (!title.contains(c.last)) continue;
                // The last name is required, the first name only adds to the score. For "kg weiss
                // juergen", Jürgen Weiß gets 5 + 7 = 12 and another Weiß 5.
                qsizetype score = c.last.size();
                if (!c.first.isEmpty() && title.contains(c.first)) score += c.first.size();
                // On equal scores the patient who comes first in the list stays.
                if (score > bestScore) {
                    best = &c;
                    bestScore = score;
                }
            }
        }
        if (!best) {
            ++result.skipped;
            continue;
        }
        // A missing end, or one not after the start, becomes 30 minutes after the start.
        const Timestamp end = e.end && *e.end > e.start ? *e.end : e.start.addMicros(qint64(30) * 60 * 1000000);
        result.matched.push_back({.patientId = *best->patient->id,
                                  .patientName = (best->patient->firstName + u' ' + best->patient->lastName).trimmed(),
                                  .start = e.start,
                                  .end = end});
    }
    return result;
}

// Returns the number of stored appointments. A failed prescription is logged and passed over,
// while a failure in storing appointments reaches the caller.
QCoro::Task<int> CalendarImportService::importAppointments(std::vector<MatchedAppointment> appointments,
                                                           qint64 officeId, qint64 therapistId) {
    if (appointments.empty()) co_return 0;
    // What the practice already has, and what the list repeats, is left out.
    using Key = std::tuple<qint64, qint64, qint64>;
    // Patient, start and end make up the key; the therapist does not, so the same slot with
    // another therapist counts as present.
    std::set<Key> known;
    for (const Appointment& a : co_await m_entities.getAll<Appointment>())
        if (!a.deleted) known.insert({a.patientId, a.start.micros(), a.end.micros()});
    // Keeps the patients in order of first appearance, which the map, sorted by id, would lose.
    std::vector<qint64> order;
    std::map<qint64, std::vector<MatchedAppointment>> groups;
    int repeated = 0;
    for (MatchedAppointment& m : appointments) {
        // The insert both checks and records, so a repetition within the list is caught like one
        // already stored.
        if (!known.insert({m.patientId, m.start.micros(), m.end.micros()}).second) {
            ++repeated;
            continue;
        }
        auto [it, inserted] = groups.try_emplace(m.patientId);
        if (inserted) order.push_back(m.patientId);
        it->second.push_back(std::move(m));
    }
    if (repeated > 0)
        debugLog(u"ℹ️ Kalender-Import: "_qs + QString::number(repeated) + u" Termine bestehen schon."_qs);

    std::vector<Appointment> toStore;
    for (const qint64 patientId : order) {
        std::optional<qint64> prescriptionId;
        QString failure;
        // Caught per patient, so one failure stops neither this patient's appointments nor the
        // next patient. An empty answer or one without an id counts as failure too.
        try {
            Prescription p;
            p.createdAt = Clock::now().toLocal();
            p.patientId = patientId;
            p.officeId = officeId;
            p.type = u"orphan"_qs;
            const std::optional<Prescription> stored = co_await m_entities.add(std::move(p));
            if (stored && stored->id)
                prescriptionId = stored->id;
            else
                failure = u"vom Backend abgelehnt"_qs;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty())
            debugLog(u"⚠️ Rezept für Patient "_qs + QString::number(patientId) + u" nicht angelegt: "_qs +
                     failure);
        for (const MatchedAppointment& m : groups[patientId]) {
            Appointment a;
            a.patientId = patientId;
            a.therapistId = therapistId;
            a.officeId = officeId;
            a.start = m.start;
            a.end = m.end;
            // Stays empty when the prescription could not be created.
            a.prescriptionId = prescriptionId;
            a.status = u"planned"_qs;
            a.type = u"physiotherapie"_qs;
            toStore.push_back(std::move(a));
        }
    }

    int stored = 0;
    // With batches of 100, 250 rows go out as 0-99, 100-199 and 200-249. An exception leaves
    // earlier batches stored and skips the reload below.
    for (std::size_t i = 0; i < toStore.size(); i += kBatchSize) {
        const auto last = std::min(toStore.size(), i + kBatchSize);
        std::vector<Appointment> batch(toStore.begin() + qsizetype(i), toStore.begin() + qsizetype(last));
        // Counts the rows that came back, not the ones sent.
        stored += int((co_await m_entities.addAll(std::move(batch))).size());
    }
    // Brings the local tables up to date with the backend, prescriptions before the appointments
    // that refer to them. Nothing is reloaded if no appointment was stored.
    if (stored > 0) {
        co_await m_entities.initialLoadFromRemote<Prescription>();
        co_await m_entities.initialLoadFromRemote<Appointment>();
    }
    debugLog(u"✅ "_qs + QString::number(stored) + u" Termine (mit "_qs + QString::number(order.size()) +
             u" Rezepten) aus Kalender importiert."_qs);
    co_return stored;
}

}  // namespace halvex
