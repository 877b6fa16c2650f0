#pragma once

#include "core/stream.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/office.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/treatment.h"
#include "data/entities/office_permissions.h"
#include "data/services/therapist/therapist_service.h"
#include "ui/shared/views/text_controller.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

class OfficeService;
class UniversalEntityService;

// The services catalogue's state: the practice's treatments (physiotherapy and sport therapy), its
// service blocks with all their items, its therapists (none until they arrive), the room flag, the
// filter of the treatments tab and whether the acting person may change the catalogue.
struct LeistungenState {
    Q_GADGET
    Q_PROPERTY(bool showFilter MEMBER showFilter)
    Q_PROPERTY(bool filteredInitialConsultation MEMBER filteredInitialConsultation)
    Q_PROPERTY(bool roomManagementEnabled MEMBER roomManagementEnabled)
    Q_PROPERTY(bool canEdit MEMBER canEdit)
public:
    std::vector<Treatment> treatments;
    std::vector<HeilpraktikerServiceBlock> serviceBlocks;
    std::vector<HeilpraktikerServiceBlockItem> serviceBlockItems;
    std::optional<std::vector<Therapist>> therapists;
    bool roomManagementEnabled = false;
    bool showFilter = false;
    bool filteredInitialConsultation = false;
    // The editors, the imports and the deletions are for those who may change the practice's settings.
    bool canEdit = false;

    QString toString() const;
    friend bool operator==(const LeistungenState& a, const LeistungenState& b);
};

// The services catalogue ("Leistungen"): treatments, sport therapies and Heilpraktiker service blocks
// in up to three tabs by the therapists' roles, searchable, with deletion, the default imports and a
// one-time copy of sport-therapy-like treatments into sport therapies after the first full load.
class LeistungenViewModel : public StateViewModel<LeistungenState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* search READ search CONSTANT)
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
public:
    struct Dependencies {
        Stream<std::vector<Treatment>> treatments;
        Stream<std::vector<HeilpraktikerServiceBlock>> serviceBlocks;
        Stream<std::vector<HeilpraktikerServiceBlockItem>> serviceBlockItems;
        Stream<std::vector<Therapist>> therapists;
        Stream<std::optional<Office>> office;
        Stream<OfficePermissions> permissions;
        // Whether the device's first full load is done, and its changes; both unset without the
        // subscription service.
        std::function<bool()> baseLoadDone;
        Stream<bool> baseLoadChanges;
        // The first list of all treatments, deleted ones included.
        std::function<QCoro::Task<std::vector<Treatment>>()> allTreatmentsIncludingDeleted;
        // Whether the backend holds a sport therapy of the practice (deleted ones included).
        std::function<QCoro::Task<bool>()> remoteHasSportTherapy;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        std::function<QCoro::Task<bool>(Treatment)> addTreatment;
        std::function<QCoro::Task<bool>(qint64)> deleteTreatment;
        std::function<QCoro::Task<bool>(qint64)> deleteServiceBlock;
        std::function<QCoro::Task<int>(std::vector<Treatment>, qint64)> importDefaultTreatments;
        std::function<QCoro::Task<int>(qint64, std::vector<Treatment>)> importDefaultSportTherapies;
        // The editors: a treatment (none: a new one of the therapy type) and a service block.
        std::function<void(QObject* context, std::optional<Treatment>, std::optional<QString> therapyType)> openTreatment;
        std::function<void(QObject* context, std::optional<HeilpraktikerServiceBlock>)> openServiceBlock;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();
    // The streams and writes over one device's entity service and practice record.
    static Dependencies entityDependencies(UniversalEntityService& entities, OfficeService& office);

    explicit LeistungenViewModel(QObject* parent = nullptr);
    LeistungenViewModel(Dependencies deps, QObject* parent = nullptr);

    TextController* search() { return &m_search; }
    // The search text, trimmed, in lower case.
    QString query() const;

    std::vector<Treatment> physioTreatments() const;
    std::vector<Treatment> sportTreatments() const;
    std::vector<Treatment> filteredTreatments() const;
    std::vector<Treatment> filteredSportTreatments() const;
    std::vector<HeilpraktikerServiceBlock> filteredServiceBlocks() const;
    bool treatmentsMissing() const { return physioTreatments().empty(); }
    bool sportTherapiesMissing() const { return sportTreatments().empty(); }
    bool serviceBlocksMissing() const { return state().serviceBlocks.empty(); }
    TherapistRoleUsage roleUsage() const;

    // The tabs in use, in order: {id, label, icon, badge ({tone, count} or null)}.
    Q_INVOKABLE QVariantList tabs() const;
    // The rows of a tab ("behandlungen", "sporttherapie", "heilpraktiker") as filtered: {id, tag, title,
    // subtitle, shortName, sortShortName, priceCents, priceText, withoutTherapist, itemCount, dialogTitle,
    // dialogMessage}.
    Q_INVOKABLE QVariantList rows(const QString& tabId) const;
    // Whether the search or, on the first tab, the initial-consultation filter is active.
    Q_INVOKABLE bool narrowed(const QString& tabId) const;
    // Whether the tab's toolbar offers its import (to those who may change the catalogue): no
    // treatment at all, or no sport therapy.
    Q_INVOKABLE bool toolbarImport(const QString& tabId) const;

    Q_INVOKABLE LeistungenState toggleFilter();
    Q_INVOKABLE LeistungenState setInitialConsultationFilter(bool value);
    // The catalogue's actions; none of them without canEdit.
    Q_INVOKABLE void openEntry(const QString& tabId, qint64 id);
    Q_INVOKABLE void create(const QString& tabId);
    Q_INVOKABLE void remove(const QString& tabId, qint64 id);
    Q_INVOKABLE void importDefaults(const QString& tabId);

    QCoro::Task<void> deleteTreatment(qint64 id);
    QCoro::Task<void> deleteServiceBlock(qint64 id);
    // Deletes through `deleteRow` and tells the outcome in a toast.
    QCoro::Task<void> deleteWithToast(std::function<QCoro::Task<bool>(qint64)> deleteRow, qint64 id, QString what,
                                      QString deleted, QString failed);
    QCoro::Task<void> importDefaultTreatmentsAction();
    QCoro::Task<void> importSportTherapyDefaultsAction();
    // Imports defaults through `import` (given the office id; called while the page is there) and tells the
    // outcome: `failed` when it fails, else the count added (`addedText`) or `noneText`.
    QCoro::Task<void> importWithToast(std::function<QCoro::Task<int>(qint64)> import, QString what, QString failed,
                                      std::function<QString(int)> addedText, QString noneText);
    // The one-time seeding of sport therapies from sport-therapy-like treatments (awaitable for tests).
    QCoro::Task<void> maybeSeedSportTherapyDefaults(std::vector<Treatment> treatments);
    bool importing() const { return m_importing; }

    void dispose() override;

Q_SIGNALS:
    void queryChanged();

private:
    QCoro::Task<void> runSeeding(std::vector<Treatment> treatments);

    Dependencies m_deps;
    TextController m_search;
    bool m_seeded = false;
    bool m_importing = false;
    Subscription m_baseLoad;
};

// The number of service categories in use (by the therapists' roles) that have no entry: 0 to 3.
int emptyLeistungenCategoryCount(bool hasPhysioTreatments, bool hasSportTherapies, bool hasServiceBlocks,
                                 const TherapistRoleUsage& usage);

}  // namespace halvex
