// A full initial load of a seeded practice from the backend stand-in into an empty encrypted cache,
// against the floor of the same rows read with one COPY … TO STDOUT per table and written with raw
// prepared inserts in one transaction. A second pass splits the load's work into its parts.
//
// Profile (perf, 8 cores, shared machine): about 40 % of the load's samples are the stand-in's Postgres
// answering pages, which picked the first row out of every page's aggregate by parsing it once more; the
// long table's walk waited for each page to be decoded before asking for the next. With single-object
// reads alone picking the first row, and the next page requested once a one-pass scan of an answer gives
// its last id: ratio 2.27 before, 1.96-2.59 after in single runs on a busy machine (requests alone 0.99 s -> 0.72-0.94 s).
#include "core/timestamp.h"
#include "data/crypto/field_crypto.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/services/backend/backend_client.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "bench_stand_in.h"
#include "test_support/db_fixture.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <cstdio>

namespace {

using namespace halvex;
using namespace halvex::test;

constexpr int kPatients = 2000;
constexpr int kPrescriptions = 8000;
constexpr int kAppointments = 50000;
constexpr int kTherapists = 10;

// The cipher text of a value as the application stores it, for SQL literals (base64 and dots only).
QString cipher(const char* plain) { return FieldCrypto::instance().encrypt(QString::fromUtf8(plain)); }

// Seeds the practice in SQL (superuser, triggers off): therapists, treatments, patients and prescriptions
// with enciphered personal columns, appointments with enciphered notes, and the treatment links.
void seed(qint64 office) {
    const QString o = QString::number(office);
    const QString sql =
        u"SET session_replication_role = replica;"
        "INSERT INTO public.therapist (office_id, first_name, last_name) SELECT "_qs +
        o + u", 'Therapeut ' || i, '"_qs + cipher("Nachname") + u"' FROM generate_series(1, "_qs +
        QString::number(kTherapists) +
        u") i;"
        "INSERT INTO public.treatment (office_id, name, duration) SELECT "_qs +
        o +
        u", 'Leistung ' || i, 30 FROM generate_series(1, 5) i;"
        "INSERT INTO public.patient (office_id, first_name, last_name, birth_date, street, city, zip, phone_number, "
        "email, insurance_company, insurance_number) SELECT "_qs +
        o + u", '"_qs + cipher("Anna") + u"', '"_qs + cipher("Mustermann") + u"', '"_qs + cipher("1980-04-01") +
        u"', '"_qs + cipher("Hauptstraße") + u"', '"_qs + cipher("Berlin") + u"', '"_qs + cipher("10115") + u"', '"_qs +
        cipher("030 1234567") + u"', '"_qs + cipher("anna@example.org") + u"', '"_qs + cipher("AOK Nordost") +
        u"', '"_qs + cipher("A123456789") + u"' FROM generate_series(1, "_qs + QString::number(kPatients) +
        u") i;"
        "WITH p AS (SELECT array_agg(id ORDER BY id) a FROM public.patient WHERE office_id = "_qs +
        o +
        u") "
        "INSERT INTO public.prescription (office_id, patient_id, date, number_of_appointments, first_name, last_name, "
        "birth_date, insurance_company, doctor, diagnosis, icd10_code) SELECT "_qs +
        o + u", p.a[1 + i % "_qs + QString::number(kPatients) + u"], now() - (i || ' hours')::interval, 6, '"_qs +
        cipher("Anna") + u"', '"_qs + cipher("Mustermann") + u"', '"_qs + cipher("1980-04-01") + u"', '"_qs +
        cipher("AOK Nordost") + u"', '"_qs + cipher("Dr. Hausarzt") + u"', '"_qs + cipher("Lumbalgie") + u"', '"_qs +
        cipher("M54.5") + u"' FROM generate_series(0, "_qs + QString::number(kPrescriptions - 1) +
        u") i, p;"
        "WITH p AS (SELECT array_agg(id ORDER BY id) a FROM public.patient WHERE office_id = "_qs +
        o + u"), r AS (SELECT array_agg(id ORDER BY id) a FROM public.prescription WHERE office_id = "_qs + o +
        u"), t AS (SELECT array_agg(id ORDER BY id) a FROM public.therapist WHERE office_id = "_qs + o +
        u") "
        "INSERT INTO public.appointment (office_id, therapist_id, patient_id, prescription_id, start, \"end\", note) "
        "SELECT "_qs +
        o + u", t.a[1 + i % "_qs + QString::number(kTherapists) + u"], p.a[1 + i % "_qs + QString::number(kPatients) +
        u"], r.a[1 + i % "_qs + QString::number(kPrescriptions) +
        u"], timestamptz '2026-01-05 08:00+00' + (i / 10) * interval '30 minutes', "
        "timestamptz '2026-01-05 08:30+00' + (i / 10) * interval '30 minutes', '"_qs +
        cipher("Kontrolle nach Behandlung") + u"' FROM generate_series(0, "_qs + QString::number(kAppointments - 1) +
        u") i, p, r, t;"
        "INSERT INTO public.appointment_treatment (office_id, appointment_id, treatment_id) SELECT a.office_id, a.id, "
        "(SELECT min(id) FROM public.treatment WHERE office_id = "_qs +
        o + u") FROM public.appointment a WHERE a.office_id = "_qs + o +
        u";"
        "INSERT INTO public.prescription_treatment (office_id, prescription_id, treatment_id, count) SELECT "
        "r.office_id, "
        "r.id, (SELECT min(id) FROM public.treatment WHERE office_id = "_qs +
        o + u"), 6 FROM public.prescription r WHERE r.office_id = "_qs + o +
        u";"
        "INSERT INTO public.therapist_treatment (office_id, therapist_id, treatment_id) SELECT t.office_id, t.id, "
        "(SELECT min(id) FROM public.treatment WHERE office_id = "_qs +
        o + u") FROM public.therapist t WHERE t.office_id = "_qs + o + u";"_qs;
    StandIn::instance().psql(sql);
}

const char* const kTables[] = {"therapist",
                               "treatment",
                               "patient",
                               "prescription",
                               "appointment",
                               "appointment_treatment",
                               "prescription_treatment",
                               "therapist_treatment"};

QString superuserConninfo() {
    const QString dir = StandIn::instance().clusterDir();
    const QString portAndDb = StandIn::instance().psql(u"SELECT inet_server_port() || ' ' || current_database()"_qs);
    const QStringList parts = portAndDb.split(u' ');
    return u"host=127.0.0.1 port="_qs + parts.value(0) + u" dbname="_qs + parts.value(1) +
           u" user=postgres passfile="_qs + dir + u"/pgpass"_qs;
}

// One COPY … TO STDOUT per table, each row split into its text values, inserted raw in one transaction.
qint64 floorLoad(const QString& conninfo, qint64 office, const QString& sqlitePath, qint64* rowsOut) {
    QElapsedTimer t;
    t.start();
    PGconn* pg = PQconnectdb(conninfo.toUtf8().constData());
    if (PQstatus(pg) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(pg));
    sqlite3* lite = nullptr;
    sqlite3_open(sqlitePath.toUtf8().constData(), &lite);
    sqlite3_exec(lite, DatabaseKeyService::pragmaKeyStatement(testKey()).toUtf8().constData(), nullptr, nullptr,
                 nullptr);
    sqlite3_exec(lite, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr);
    sqlite3_exec(lite, "BEGIN", nullptr, nullptr, nullptr);
    qint64 rows = 0;
    for (const char* table : kTables) {
        const std::string copy = "COPY (SELECT * FROM public." + std::string(table) +
                                 " WHERE office_id = " + std::to_string(office) + ") TO STDOUT";
        PGresult* res = PQexec(pg, copy.c_str());
        if (PQresultStatus(res) != PGRES_COPY_OUT) throw std::runtime_error(PQerrorMessage(pg));
        PQclear(res);
        sqlite3_stmt* st = nullptr;
        int columns = 0;
        char* line = nullptr;
        int n;
        std::vector<std::string> values;
        while ((n = PQgetCopyData(pg, &line, 0)) > 0) {
            // Tab-separated text values, \N for NULL, backslash escapes.
            values.clear();
            std::vector<bool> nulls;
            std::string cur;
            for (int i = 0; i < n; ++i) {
                const char c = line[i];
                if (c == '\t' || c == '\n') {
                    nulls.push_back(cur == "\\N");
                    values.push_back(cur);
                    cur.clear();
                } else if (c == '\\' && i + 1 < n && line[i + 1] != 'N') {
                    const char e = line[++i];
                    cur += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
                } else {
                    cur += c;
                }
            }
            PQfreemem(line);
            if (!st) {
                columns = int(values.size());
                std::string create = "CREATE TABLE " + std::string(table) + " (";
                std::string insert = "INSERT INTO " + std::string(table) + " VALUES (";
                for (int i = 0; i < columns; ++i) {
                    create += (i ? ", c" : "c") + std::to_string(i);
                    insert += i ? ",?" : "?";
                }
                sqlite3_exec(lite, (create + ")").c_str(), nullptr, nullptr, nullptr);
                sqlite3_prepare_v2(lite, (insert + ")").c_str(), -1, &st, nullptr);
            }
            for (int i = 0; i < columns; ++i) {
                if (nulls[std::size_t(i)])
                    sqlite3_bind_null(st, i + 1);
                else
                    sqlite3_bind_text(st, i + 1, values[std::size_t(i)].data(), int(values[std::size_t(i)].size()),
                                      SQLITE_STATIC);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
            ++rows;
        }
        PQclear(PQgetResult(pg));
        sqlite3_finalize(st);
    }
    sqlite3_exec(lite, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(lite);
    PQfinish(pg);
    *rowsOut = rows;
    return t.nsecsElapsed();
}

struct Services {
    DatabaseFixture local;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities;
    UniversalAssociationService links;
    UniversalOneToManyService children;
    explicit Services(BackendClient& client)
        : entities(client, lookup), links(client, lookup), children(client, lookup) {
        registerSyncTables(entities, links, children, *local.db);
    }
};

// All 37 tables loaded at the same time, as the orchestrator loads them.
qint64 fullLoad(BackendClient& client, qint64* rowsOut) {
    Services s(client);
    qint64 rows = 0;
    BaseUniversalService::onRowsLoaded = [&](const QString&, int n) { rows += n; };
    QElapsedTimer t;
    t.start();
    std::vector<QCoro::Task<bool>> loads;
    for (BaseUniversalService* service :
         {static_cast<BaseUniversalService*>(&s.entities), static_cast<BaseUniversalService*>(&s.links),
          static_cast<BaseUniversalService*>(&s.children)})
        for (const QString& table : service->tableNames()) loads.push_back(service->loadTable(table));
    bool ok = true;
    for (auto& l : loads) ok = await(std::move(l)) && ok;
    const qint64 ns = t.nsecsElapsed();
    BaseUniversalService::onRowsLoaded = nullptr;
    if (!ok) throw std::runtime_error("a table failed to load");
    *rowsOut = rows;
    return ns;
}

// The parts of the load of the three big tables, one after another: the page requests, the JSON
// decoding, deciphering, reading into records and the batch inserts.
struct Parts {
    double networkMs = 0, jsonMs = 0, decryptMs = 0, readMs = 0, insertMs = 0;
};

template <typename T>
void measureTable(BackendClient& client, const QString& table, db::BaseDao<T>& dao, Parts& parts) {
    qint64 afterId = 0;
    for (;;) {
        HttpRequest r;
        r.path = u"/rest/v1/"_qs + table;
        r.query = ("select=*&order=id.asc.nullslast&limit=1000&id=gt." + QByteArray::number(afterId));
        QElapsedTimer t;
        t.start();
        const HttpResponse res = await(client.send(r));
        parts.networkMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        const Json rows = Json::parse(res.body.toStdString());
        parts.jsonMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        for (const auto& row : rows) benchmark::DoNotOptimize(FieldCrypto::instance().decryptEntityJson(table, row));
        parts.decryptMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        std::vector<T> records;
        records.reserve(rows.size());
        for (const auto& row : rows) records.push_back(T::fromJson(row));
        parts.readMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        await(dao.insertAll(std::move(records)));
        parts.insertMs += double(t.nsecsElapsed()) / 1e6;
        if (rows.size() < 1000) break;
        afterId = rows.back()["id"].get<qint64>();
    }
}

// The page requests of every table at once, answers only counted: what the backend side takes.
qint64 requestsOnly(BackendClient& client) {
    QElapsedTimer t;
    t.start();
    auto walk = [](BackendClient* c, QString table) -> QCoro::Task<void> {
        QByteArray after = "0";
        for (;;) {
            HttpRequest r;
            r.path = u"/rest/v1/"_qs + table;
            r.query = "select=*&order=id.asc.nullslast&limit=1000&id=gt." + after;
            const HttpResponse res = co_await c->send(r);
            const qsizetype last = res.body.lastIndexOf("{\"id\":");
            if (last < 0 || res.body.count("{\"id\":") < 1000) co_return;
            const qsizetype end = res.body.indexOf(',', last);
            after = res.body.mid(last + 6, end - last - 6);
        }
    };
    std::vector<QCoro::Task<void>> walks;
    for (const char* table : kTables) walks.push_back(walk(&client, QString::fromLatin1(table)));
    for (auto& w : walks) await(std::move(w));
    return t.nsecsElapsed();
}

void BM_InitialLoadAgainstCopyFloor(benchmark::State& state) {
    bench::sharedStandIn();
    {
        const Practice practice = createPractice(u"Praxis Messung Erstabgleich"_qs);
        seed(practice.officeId);
        TestClient device = signedIn(practice.adminEmail);
        const QString conninfo = superuserConninfo();
        double loadNs = 0, floorNs = 0;
        qint64 loadRows = 0, floorRows = 0;
        for (auto _ : state) {
            loadNs += double(fullLoad(*device, &loadRows));
            auto dir = tempDir();
            floorNs += double(floorLoad(conninfo, practice.officeId, dir->filePath(u"floor.db"_qs), &floorRows));
        }
        const double n = double(state.iterations());
        state.counters["load_ms"] = loadNs / n / 1e6;
        state.counters["floor_ms"] = floorNs / n / 1e6;
        state.counters["ratio"] = loadNs / floorNs;
        state.counters["rows"] = double(loadRows);

        state.counters["requests_only_ms"] = double(requestsOnly(*device)) / 1e6;
        Parts parts;
        {
            Services s(*device);
            measureTable<Patient>(*device, u"patient"_qs, s.local.db->patientsDao(), parts);
            measureTable<Prescription>(*device, u"prescription"_qs, s.local.db->prescriptionDao(), parts);
            measureTable<Appointment>(*device, u"appointment"_qs, s.local.db->appointmentDao(), parts);
        }
        state.counters["network_ms"] = parts.networkMs;
        state.counters["json_ms"] = parts.jsonMs;
        state.counters["decrypt_ms"] = parts.decryptMs;
        state.counters["read_ms"] = parts.readMs;
        state.counters["insert_ms"] = parts.insertMs;
        std::fprintf(stderr, "initial load of %lld rows: %.0f ms, floor (COPY + raw inserts, %lld rows) %.0f ms, ratio %.2f\n",
                    static_cast<long long>(loadRows), loadNs / n / 1e6, static_cast<long long>(floorRows),
                    floorNs / n / 1e6, loadNs / floorNs);
        std::fprintf(stderr, 
            "patients, prescriptions, appointments one after another: requests %.0f ms, JSON %.0f ms, "
            "deciphering %.0f ms, reading records (incl. deciphering) %.0f ms, inserts %.0f ms\n",
            parts.networkMs, parts.jsonMs, parts.decryptMs, parts.readMs, parts.insertMs);
    }
}
BENCHMARK(BM_InitialLoadAgainstCopyFloor)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
