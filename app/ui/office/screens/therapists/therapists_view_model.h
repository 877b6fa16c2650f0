#pragma once

#include "core/stream.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/office.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/enums/staff_enums.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace halvex {

// The therapists list: the service's therapists, what the cards show of them, the search text as
// typed, the inactive filter and the names of the practice's service blocks.
struct TherapistsState {
    Q_GADGET
    Q_PROPERTY(bool loaded MEMBER loaded)
    Q_PROPERTY(bool showFilterRow MEMBER showFilterRow)
    Q_PROPERTY(bool showInactive MEMBER showInactive)
    Q_PROPERTY(QString query MEMBER query)
    Q_PROPERTY(int allCount READ allCount)
    Q_PROPERTY(QVariantList filteredIds READ filteredIds)
public:
    bool loaded = false;
    bool showFilterRow = false;
    bool showInactive = false;
    std::vector<TherapistWithDetails> filteredTherapists;
    std::vector<TherapistWithDetails> allTherapists;
    QString query;
    std::map<qint64, QString> serviceBlockNamesById;

    int allCount() const { return int(allTherapists.size()); }
    // The ids of the shown therapists, in display order.
    QVariantList filteredIds() const;

    friend bool operator==(const TherapistsState& a, const TherapistsState& b);
};

// The therapists tab: listens to the therapists with their details, the practice record (for its
// scheduling mode) and the service blocks, and filters by the search field and the inactive switch.
class TherapistsViewModel : public StateViewModel<TherapistsState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* search READ search CONSTANT)
    Q_PROPERTY(bool canCreateTherapists READ canCreateTherapists NOTIFY stateChanged)
    Q_PROPERTY(bool rosterMode READ rosterMode NOTIFY schedulingModeChanged)
public:
    struct Dependencies {
        Stream<std::vector<TherapistWithDetails>> therapists;
        Stream<std::optional<Office>> office;
        Stream<std::vector<HeilpraktikerServiceBlock>> serviceBlocks;
        // The acting person's rights; unset without a permission service.
        std::function<bool(OfficePermission)> can;
        // The detail page of a therapist: a tap on a card navigates, the create action pushes it.
        std::function<void(QObject* context, TherapistDetailRouteArgs)> openDetail;
        std::function<void(QObject* context, TherapistDetailRouteArgs)> createDetail;
        ToastService* toast = nullptr;
    };
    // From the service registry; a service that is not registered leaves its stream silent.
    static Dependencies registryDependencies();

    explicit TherapistsViewModel(QObject* parent = nullptr);
    TherapistsViewModel(Dependencies deps, QObject* parent = nullptr);

    TextController* search() { return &m_search; }
    SchedulingMode schedulingMode() const { return m_mode; }
    bool rosterMode() const { return m_mode == SchedulingMode::roster; }
    bool canCreateTherapists() const;

    Q_INVOKABLE void updateFilterQuery(const QString& query);
    Q_INVOKABLE void setShowInactive(bool value);
    // Answers the new state of the filter row.
    Q_INVOKABLE bool toggleFilterRow();

    // Roster mode: no shifts at all; otherwise no working-hour rows at all.
    bool hasNoAvailability(const TherapistWithDetails& t) const;
    // The therapist's live requested absences; 0 for a person without the right to manage absences.
    int openAbsenceRequestCount(const TherapistWithDetails& t) const;

    // The card values (therapistCardValues) of a shown therapist, with today's rotation week; empty for
    // an id that is not shown.
    Q_INVOKABLE QVariantMap card(qint64 id) const;
    Q_INVOKABLE void openTherapist(qint64 id);
    // The detail page of a new therapist, with every therapist of the list as the existing ones.
    Q_INVOKABLE void createTherapist();

    void dispose() override;

Q_SIGNALS:
    void schedulingModeChanged();

private:
    void refilter(TherapistsState next);

    Dependencies m_deps;
    TextController m_search;
    SchedulingMode m_mode = SchedulingMode::fixed;
};

// The shown therapists: all or only the active ones, narrowed by a query that is not blank (in lower
// case, untrimmed) to those whose name or joined treatment names contain it; active ones first, each
// group in the given order.
std::vector<TherapistWithDetails> filterTherapists(const std::vector<TherapistWithDetails>& all, bool showInactive,
                                                   const QString& query);

}  // namespace halvex
