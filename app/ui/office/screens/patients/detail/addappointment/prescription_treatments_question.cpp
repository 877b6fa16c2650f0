/*
 * Asks which treatments a prescription lists and links them to it before appointments are planned.
 * The work runs in one coroutine: it reads the catalogue, narrows it to candidates, waits for the
 * choice, writes the links and only then returns a copy of the prescription that holds them. The
 * catalogue, the dialog and the write are passed in as a bundle, so the flow runs with real
 * services or with fakes. An early exit returns the prescription unchanged, while a failed write
 * is thrown to the caller.
 */
#include "ui/office/screens/patients/detail/addappointment/prescription_treatments_question.h"

#include "data/billing/treatment_rules.h"
#include "data/di/service_registry.h"
#include "data/entities/db/treatment_links.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/views/dialog_host.h"
#include "utils/date_time_formatting.h"

#include <QJSValue>

#include <algorithm>
#include <map>
#include <memory>

namespace halvex {

namespace {

// A selection made in QML can arrive as a wrapped JavaScript array instead of a variant list. It
// is unwrapped only when the variant does not convert to a list directly.
QVariantList asList(const QVariant& v) {
    if (v.canConvert<QJSValue>() && !v.canConvert<QVariantList>()) return v.value<QJSValue>().toVariant().toList();
    return v.toList();
}

template <typename T>
QCoro::Task<std::vector<T>> firstOrEmpty(Stream<std::vector<T>> stream) {
    // A stream that closes without a value gives none here, which becomes an empty list. An
    // exception passes through to the caller.
    auto v = co_await stream.first();
    co_return v ? std::move(*v) : std::vector<T>{};
}

}  // namespace

// The dialog lists the candidates' ids; labels and search terms come from the records.
QCoro::Task<std::vector<Treatment>> askPrescriptionTreatments(QString title, std::vector<Treatment> candidates) {
    // Shared with the callbacks, which keep their own hold on the records for as long as the
    // dialog host keeps the callbacks.
    auto byId = std::make_shared<std::map<qint64, Treatment>>();
    QVariantList items;
    for (const Treatment& t : candidates) {
        // The dialog answers with ids only, so a record without one could not be found again.
        if (!t.id) continue;
        byId->emplace(*t.id, t);
        items << QVariant::fromValue(*t.id);
    }
    // Filled only by the confirm callback. Cancelling or closing leaves it empty, which callers
    // read as no choice.
    auto chosen = std::make_shared<std::vector<Treatment>>();
    DialogCallbacks callbacks{
        {u"itemLabel"_qs,
         [byId](const QVariantList& args) -> QVariant {
             auto it = byId->find(args.value(0).toLongLong());
             return it == byId->end() ? QString() : it->second.name;
         }},
        {u"searchTerms"_qs,
         [byId](const QVariantList& args) -> QVariant {
             auto it = byId->find(args.value(0).toLongLong());
             if (it == byId->end() || !it->second.shortName || it->second.shortName->trimmed().isEmpty())
                 return QVariantList{};
             return QVariantList{*it->second.shortName};
         }},
        {u"selectionConfirmAction"_qs,
         [byId, chosen](const QVariantList& args) -> QVariant {
             // A second confirmation replaces the first instead of adding to it.
             chosen->clear();
             for (const QVariant& id : asList(args.value(0))) {
                 auto it = byId->find(id.toLongLong());
                 if (it != byId->end()) chosen->push_back(it->second);
             }
             return {};
         }},
    };
    const QVariantMap properties{{u"title"_qs, title}, {u"items"_qs, items}, {u"initialSelection"_qs, QVariantList{}}};
    co_await DialogHost::shared().show(u"FieldMultiSelectDialog"_qs, properties, {}, callbacks);
    co_return std::vector<Treatment>(*chosen);
}

QString treatmentQuestionTitle(const Prescription& prescription) {
    const AppointmentType type = appointmentTypeFromValue(prescription.therapyType);
    QString title = u"Welche Behandlungen stehen auf dem "_qs + label(type) + u"-Rezept"_qs;
    if (prescription.date) title += u" vom "_qs + DateTimeFormatting::formattedDate(prescription.date->toQDateTime());
    return title + u'?';
}

std::vector<Treatment> treatmentQuestionCandidates(const std::vector<Treatment>& catalogue,
                                                   const Prescription& prescription) {
    std::vector<Treatment> live;
    for (const Treatment& t : catalogue)
        if (!t.deleted) live.push_back(t);
    // Deleted records are already gone here; the type filter and then the selectable filter do the
    // rest. The sort is stable, so names that differ only in case keep their catalogue order.
    std::vector<Treatment> out =
        selectableTreatments(treatmentsForTherapyType(live, appointmentTypeFromValue(prescription.therapyType)));
    std::stable_sort(out.begin(), out.end(), [](const Treatment& a, const Treatment& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

qint64 treatmentQuestionCount(const Prescription& prescription) {
    // A missing number counts as 0 and is then raised: none, 0 and -3 give 1, while 10 stays 10.
    const qint64 n = prescription.numberOfAppointments.value_or(0);
    return n >= 1 ? n : 1;
}

PrescriptionTreatmentsQuestion PrescriptionTreatmentsQuestion::withServices(UniversalEntityService& entities,
                                                                            UniversalAssociationService& links) {
    PrescriptionTreatmentsQuestion q;
    q.treatments = entities.observe<Treatment>();
    q.ask = askPrescriptionTreatments;
    // Holds the service by pointer, so the service must outlive the question.
    q.writeLinks = [links = &links](qint64 prescriptionId, std::vector<qint64> ids, qint64 count) -> QCoro::Task<void> {
        std::map<qint64, Json> extra;
        // Each link carries the full count: ids 1 and 2 with 10 give both a count of 10. This has
        // to run before the ids are moved away below.
        for (qint64 id : ids) extra[id] = Json{{"count", count}};
        // Added to the links the prescription holds; none is removed.
        co_await links->syncAssociations<PrescriptionTreatment, Prescription, Treatment>(prescriptionId, std::move(ids), {},
                                                                                        std::move(extra));
    };
    return q;
}

PrescriptionTreatmentsQuestion PrescriptionTreatmentsQuestion::fromRegistry() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isReady<UniversalEntityService>() && registry.isReady<UniversalAssociationService>())
        return withServices(registry.get<UniversalEntityService>(), registry.get<UniversalAssociationService>());
    PrescriptionTreatmentsQuestion q;
    // Closing the stream ends the read at once with an empty catalogue, so there are no candidates
    // and the unset ask is never called. Left open, the read would wait for a value that does not
    // come.
    q.treatments.close();
    return q;
}

QCoro::Task<PrescriptionWithDetails> ensurePrescriptionTreatments(QPointer<QObject> context,
                                                                  PrescriptionWithDetails prescription,
                                                                  PrescriptionTreatmentsQuestion question) {
    const Prescription& r = prescription.prescription;
    // The cheap checks come first, so a prescription that needs no question costs no catalogue
    // read.
    if (!r.id || r.isOrphan() || !prescription.treatments.empty()) co_return prescription;
    const qint64 id = *r.id;
    std::vector<Treatment> catalogue;
    try {
        catalogue = co_await firstOrEmpty(question.treatments);
    } catch (...) {
        // An unreadable catalogue must not stop the planning, so it ends like an empty one.
        co_return prescription;
    }
    const std::vector<Treatment> candidates = treatmentQuestionCandidates(catalogue, prescription.prescription);
    // The context is checked after the read because it may be destroyed during that wait; the
    // pointer is then null and no dialog opens.
    if (candidates.empty() || !context || !question.ask) co_return prescription;
    const std::vector<Treatment> chosen = co_await question.ask(treatmentQuestionTitle(prescription.prescription), candidates);
    if (chosen.empty()) co_return prescription;

    const qint64 count = treatmentQuestionCount(prescription.prescription);
    std::vector<qint64> ids;
    std::map<qint64, qint64> counts;
    for (const Treatment& t : chosen) {
        if (!t.id) continue;
        ids.push_back(*t.id);
        counts[*t.id] = count;
    }
    // Written before the copy is built, so a refused write never yields a prescription with
    // treatments that were not stored.
    if (question.writeLinks) co_await question.writeLinks(id, ids, count);
    co_return prescription.copyWith({.treatments = chosen, .treatmentCounts = counts});
}

QCoro::Task<PrescriptionWithDetails> ensurePrescriptionTreatments(QPointer<QObject> context,
                                                                  PrescriptionWithDetails prescription) {
    co_return co_await ensurePrescriptionTreatments(std::move(context), std::move(prescription),
                                                    PrescriptionTreatmentsQuestion::fromRegistry());
}

}  // namespace halvex
