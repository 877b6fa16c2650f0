/*
 * Checks the mappings and getters of thirteen tables against the database that DatabaseFixture
 * provides. The first test turns one sample record per table into a row through the static
 * tableMapping, compares the written column names with the schema SQLite reports, and then stores
 * that row. The second test walks a list of getters and a list of table names in parallel. A new
 * table therefore needs a sample in cases() and an entry at the same position in both lists.
 */
#include "data/database/daos/anamnesis_form_dao.h"
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/heilpraktiker_dao.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/database/daos/patient_referral_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {

// Holds the parts of a mapping that do not depend on the record type, so that mappings of
// different types fit into one vector and one loop can check them all.
struct MappingCase {
    QString table;
    QString liveFilter;
    QString order;
    SqlRow row;  // the row writer's output for a sample record
};

// Dao has to be named by the caller, while T is deduced from the sample. The row is produced here,
// because toRow can no longer be called once the record type is gone.
template <typename Dao, typename T>
MappingCase mappingCase(const T& sample) {
    const auto map = Dao::tableMapping();
    return {map.table, map.liveFilter, map.order, map.toRow(sample)};
}

// One timestamp serves all samples, and fields that are not named keep their defaults. The rows
// are really inserted later, so a sample must set whatever its table's constraints demand beyond
// those defaults.
std::vector<MappingCase> cases() {
    const Timestamp at = Timestamp::fromMillis(1709280900000, false);
    return {
        mappingCase<TreatmentDao>(Treatment{.name = u"KG"_qs}),
        mappingCase<PrescriptionTreatmentDao>(PrescriptionTreatment{.createdAt = at}),
        mappingCase<AppointmentTreatmentDao>(AppointmentTreatment{.createdAt = at}),
        mappingCase<HeilpraktikerServiceBlockDao>(HeilpraktikerServiceBlock{.name = u"B"_qs}),
        mappingCase<HeilpraktikerServiceBlockItemDao>(HeilpraktikerServiceBlockItem{}),
        mappingCase<AppointmentHeilpraktikerItemDao>(AppointmentHeilpraktikerItem{}),
        mappingCase<ComplaintDao>(Complaint{.createdAt = at}),
        mappingCase<PatientImageDao>(PatientImage{.createdAt = at}),
        mappingCase<PatientReferralDao>(PatientReferral{}),
        mappingCase<PatientSignatureDao>(PatientSignature{.signedAt = at, .createdAt = at}),
        mappingCase<AnamnesisFormDao>(AnamnesisForm{.createdAt = at, .updatedAt = at}),
        mappingCase<WaitlistEntryDao>(WaitlistEntry{.createdAt = at}),
        mappingCase<CalendarDayNoteDao>(CalendarDayNote{.date = at, .createdAt = at, .updatedAt = at}),
    };
}

}  // namespace

// Every row writer writes exactly the table's columns, in their order, and the live-row filter
// exists only on tables with a deleted column.
TEST(PatientSideMappingTest, RowWritersMatchTheLocalSchema) {
    DatabaseFixture f;
    for (const auto& c : cases()) {
        QStringList schema;
        for (const auto& col : f.sql(u"PRAGMA table_info("_qs + c.table + u')')) schema << col.text(u"name");
        QStringList written;
        for (const auto& [name, value] : c.row.columns()) written << name;
        // Comparing whole lists catches a missing, an extra and a swapped column alike: id, name
        // against name, id already fails.
        EXPECT_EQ(written, schema) << c.table.toStdString();
        // Both sides must agree: a table with a deleted column but an empty filter gives true
        // against false and fails, as does a filter on a table without that column.
        EXPECT_EQ(c.liveFilter.isEmpty(), !schema.contains(u"deleted"_qs)) << c.table.toStdString();
        // The sample row is accepted by the table's constraints.
        EXPECT_NO_THROW(await(f.db->core()->run([c](SqliteConnection& conn) { conn.insertOrReplace(c.table, c.row); })))
            << c.table.toStdString();
    }
}

// Each getter creates its table access object once and hands out the same one afterwards.
TEST(PatientSideMappingTest, GettersAreCachedPerTable) {
    DatabaseFixture f;
    auto& d = *f.db;
    // Each pair yields the DAO's address and its table name. The address is passed as const void*
    // because the DAO classes share no common type here.
    const std::vector<std::pair<std::function<const void*()>, std::function<QString()>>> getters = {
        {[&] { return &d.treatmentDao(); }, [&] { return d.treatmentDao().tableName(); }},
        {[&] { return &d.prescriptionTreatmentDao(); }, [&] { return d.prescriptionTreatmentDao().tableName(); }},
        {[&] { return &d.appointmentTreatmentDao(); }, [&] { return d.appointmentTreatmentDao().tableName(); }},
        {[&] { return &d.heilpraktikerServiceBlockDao(); },
         [&] { return d.heilpraktikerServiceBlockDao().tableName(); }},
        {[&] { return &d.heilpraktikerServiceBlockItemDao(); },
         [&] { return d.heilpraktikerServiceBlockItemDao().tableName(); }},
        {[&] { return &d.appointmentHeilpraktikerItemDao(); },
         [&] { return d.appointmentHeilpraktikerItemDao().tableName(); }},
        {[&] { return &d.complaintDao(); }, [&] { return d.complaintDao().tableName(); }},
        {[&] { return &d.patientImageDao(); }, [&] { return d.patientImageDao().tableName(); }},
        {[&] { return &d.patientReferralDao(); }, [&] { return d.patientReferralDao().tableName(); }},
        {[&] { return &d.patientSignatureDao(); }, [&] { return d.patientSignatureDao().tableName(); }},
        {[&] { return &d.anamnesisFormDao(); }, [&] { return d.anamnesisFormDao().tableName(); }},
        {[&] { return &d.waitlistEntryDao(); }, [&] { return d.waitlistEntryDao().tableName(); }},
        {[&] { return &d.calendarDayNoteDao(); }, [&] { return d.calendarDayNoteDao().tableName(); }},
    };
    // Same order as the getters above, since the loop pairs them by index. Some names differ from
    // the getter's, such as pain_areas for complaintDao().
    const QStringList tables = {u"treatment"_qs,
                                u"prescription_treatment"_qs,
                                u"appointment_treatment"_qs,
                                u"heilpraktiker_service_block"_qs,
                                u"heilpraktiker_service_block_item"_qs,
                                u"appointment_heilpraktiker_item"_qs,
                                u"pain_areas"_qs,
                                u"patient_images"_qs,
                                u"patient_referral"_qs,
                                u"patient_signature"_qs,
                                u"anamnesis_form"_qs,
                                u"waitlist_entries"_qs,
                                u"calendar_day_note"_qs};
    // This must stop the test, as the loop indexes tables with positions taken from getters.
    ASSERT_EQ(getters.size(), std::size_t(tables.size()));
    for (std::size_t i = 0; i < getters.size(); ++i) {
        // The getter runs twice; equal addresses show that the second call did not build another
        // object.
        EXPECT_EQ(getters[i].first(), getters[i].first());
        EXPECT_EQ(getters[i].second(), tables[qsizetype(i)]);
    }
}
