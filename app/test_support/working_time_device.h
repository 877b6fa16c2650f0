#pragma once
// A signed-in device of the stand-in's practice with what the therapist page and the roster page of a
// therapist's working time need: its cache with the practice's therapists, appointments and working time,
// and the therapist service and reassignment over it.

#include "data/database/daos/therapist_dao.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "stand_in.h"
#include "test_support/signed_in_device.h"
#include "ui/office/screens/therapists/detail/shifts/shift_schedule_view_model.h"
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include <memory>

namespace halvex::test {

struct WorkingTimeDevice : SignedInDevice {
    TherapistServiceImpl therapists{sync.entities, sync.children, sync.links, details, nullptr};
    TherapistReassignmentServiceImpl reassignment{appointments, therapists, sync.office, sync.entities};
    HolidayServiceImpl holidays;
    QObject screen;

    explicit WorkingTimeDevice(const QString& email) : SignedInDevice(email, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"treatment"_qs, u"patient"_qs, u"appointment"_qs})
            await(sync.entities.loadTable(table));
        for (const QString& table : {u"therapist_absence"_qs, u"therapist_working_hours"_qs, u"therapist_shifts"_qs})
            await(sync.children.loadTable(table));
    }

    // The therapist page, opened on the therapist as this device's cache holds it now.
    std::unique_ptr<TherapistDetailViewModel> therapistPage(qint64 therapistId, AppointmentConflictsFlow* conflicts,
                                                            ToastService* toast = nullptr, OfficeService* office = nullptr) {
        TherapistDetailViewModel::Dependencies d;
        d.entities = &sync.entities, d.links = &sync.links, d.children = &sync.children;
        d.office = office ? office : &sync.office;
        d.therapists = &therapists, d.reassignment = &reassignment, d.conflicts = conflicts, d.holidays = &holidays;
        d.lockStates = lock, d.permissions = &permissions;
        if (toast) d.toast = toast;
        d.backendUrl = StandIn::instance().url();
        auto vm = std::make_unique<TherapistDetailViewModel>(
            TherapistWithDetails{.therapist = *await(local.db->therapistDao().getById(therapistId))},
            std::vector<TherapistWithDetails>{}, 0, d);
        vm->attachContext(&screen);
        return vm;
    }

    // The roster page of the therapist as given.
    std::unique_ptr<ShiftScheduleViewModel> rosterPage(TherapistWithDetails therapist, AppointmentConflictsFlow* conflicts,
                                                       ToastService& toasts, OfficeService* office = nullptr) {
        ShiftScheduleViewModel::Dependencies d{.children = &sync.children,
                                               .office = office ? office : &sync.office,
                                               .reassignment = &reassignment,
                                               .conflicts = conflicts,
                                               .toast = &toasts};
        auto vm = std::make_unique<ShiftScheduleViewModel>(std::move(therapist), d);
        vm->attachContext(&screen);
        return vm;
    }
};

}  // namespace halvex::test
