/*
 * Builds an AiScannerViewModel whose dependencies are answered from memory, lets a test drive it
 * and records what it did. The free functions make the records; the Harness constructor puts them
 * into streams, wires the callbacks to its own members and attaches the view model to a plain
 * QObject standing for the screen. A test then scripts the scan or card, runs a capture and reads
 * the recorded bytes, toasts, closings and routes.
 */
#pragma once

// The AI scanner's world for tests: snapshots of patients, prescriptions and invoices, a scripted
// mirror check, AI scan and card reader, and the recorded closing and opened pages.
#include "ui/office/screens/aiscanner/ai_scanner_view_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/shared/navigation/route_args.h"

#include <gtest/gtest.h>

#include <memory>

namespace halvex::test {

inline Timestamp day(int y, int m, int d) { return Timestamp::localMidnight(QDate(y, m, d)); }

inline PatientWithDetails patient(qint64 id, QString first, QString last, std::optional<QDate> birth) {
    PatientWithDetails p;
    p.patient.id = id;
    p.patient.firstName = std::move(first);
    p.patient.lastName = std::move(last);
    if (birth) p.patient.birthDate = Timestamp::localMidnight(*birth);
    return p;
}

inline PrescriptionWithDetails prescription(qint64 id, qint64 patientId, std::optional<Timestamp> date, Timestamp created = day(2026, 1, 1)) {
    PrescriptionWithDetails p;
    p.prescription.id = id;
    p.prescription.patientId = patientId;
    p.prescription.date = date;
    p.prescription.createdAt = created;
    return p;
}

inline Invoice invoice(qint64 id, qint64 prescriptionId, QString status) {
    Invoice i;
    i.id = id;
    i.prescriptionId = prescriptionId;
    i.status = std::move(status);
    i.createdAt = Timestamp::fromQDateTime(QDateTime::currentDateTime());
    return i;
}

// The screen's world: snapshots of patients, prescriptions and invoices, a scripted AI scan and card
// reader, and the recorded closing and opened pages.
struct Harness {
    RecordingToasts toasts;
    // Replaying, because start() adds the lists before the view model exists to listen.
    Stream<std::vector<PatientWithDetails>> patients = Stream<std::vector<PatientWithDetails>>::replaying();
    Stream<std::vector<PrescriptionWithDetails>> prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    Stream<std::vector<Invoice>> invoices = Stream<std::vector<Invoice>>::replaying();
    // Has no default: calling it unset throws std::bad_function_call, so set it, or use answer(),
    // before a capture that reaches the scan.
    std::function<QCoro::Task<std::optional<ScanDocumentResult>>(QByteArray)> scan;
    std::function<QCoro::Task<InsuredPersonData>()> card;
    QByteArray flipped;  // the mirror check's answer; empty: unchanged
    std::function<QCoro::Task<QByteArray>(QByteArray)> mirror;  // replaces `flipped` when set
    QByteArray scanned;  // what the scan was given
    std::optional<ScanDocumentResult> lastScan;  // what the scan answered
    int closed = 0;
    std::vector<RouteValue> opened;
    QObject screen;
    // Declared last, so it is destroyed first, while the streams, toasts and screen it was given
    // still exist.
    std::unique_ptr<AiScannerViewModel> vm;

    Harness(std::vector<PatientWithDetails> ps = {}, std::vector<PrescriptionWithDetails> rs = {},
            std::vector<Invoice> is = {}) {
        prescriptions.add(std::move(rs));
        start(std::move(ps), std::move(is));
    }
    // Each read of the prescriptions waits until the test adds a list.
    struct HeldPrescriptions {};
    Harness(std::vector<PatientWithDetails> ps, HeldPrescriptions, std::vector<Invoice> is = {}) {
        // The swap must come before start(), which hands the stream to the view model.
        prescriptions = Stream<std::vector<PrescriptionWithDetails>>();
        start(std::move(ps), std::move(is));
    }
    // The callbacks capture `this`; the QObject member keeps a Harness from being copied or moved,
    // so that pointer stays valid.
    void start(std::vector<PatientWithDetails> ps, std::vector<Invoice> is) {
        patients.add(std::move(ps));
        invoices.add(std::move(is));
        AiScannerViewModel::Dependencies d;
        d.patients = patients;
        d.prescriptions = prescriptions;
        d.invoices = invoices;
        d.correctMirroring = [this](QByteArray image) -> QCoro::Task<QByteArray> {
            // `mirror` wins over `flipped`. With `flipped` set to "b", an image "a" comes back as
            // "b"; with it empty, "a" comes back, so an empty answer can only be scripted through
            // `mirror`.
            if (mirror) co_return co_await mirror(image);
            co_return QByteArray(flipped.isEmpty() ? image : flipped);
        };
        d.scanDocument = [this](QByteArray image) -> QCoro::Task<std::optional<ScanDocumentResult>> {
            // Stored before the await, so a test can check the bytes while the scan is pending; a
            // scan that throws leaves `lastScan` at its earlier value.
            scanned = image;
            lastScan = co_await scan(image);
            co_return std::optional<ScanDocumentResult>(lastScan);
        };
        d.readCard = [this]() -> QCoro::Task<InsuredPersonData> { co_return co_await card(); };
        d.toast = &toasts;
        d.closeScreen = [this](QObject* context) {
            EXPECT_EQ(context, &screen);
            ++closed;
        };
        d.openPage = [this](QObject*, RouteValue route) { opened.push_back(std::move(route)); };
        vm = std::make_unique<AiScannerViewModel>(std::move(d));
        vm->attach(&screen);
    }
    void answer(std::optional<ScanDocumentResult> result) {
        scan = [result](QByteArray) -> QCoro::Task<std::optional<ScanDocumentResult>> { co_return result; };
    }
    void capture(QByteArray bytes = "photo") { await(vm->handleCapture(std::move(bytes))); }
    // Null when page i was not opened or carries no arguments; index 0 is the first page opened,
    // not the latest.
    template <typename T>
    const T* args(std::size_t i = 0) const {
        return i < opened.size() && opened[i].args ? opened[i].args->as<T>() : nullptr;
    }
};

inline ScanDocumentResult result(const char* type, Json data) { return ScanDocumentResult{QString::fromUtf8(type), std::move(data)}; }

}  // namespace halvex::test
