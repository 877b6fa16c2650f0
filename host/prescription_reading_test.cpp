/*
 * Runs the stored page images through the application's scan with the real Tesseract and compares
 * the fields it finds with those each page lists. A disabled test draws the images and the reading
 * test only loads them, so a changed page text counts only after redrawing. Six main fields must
 * be right on every page, while the rest are judged by one share over all pages.
 */
#include "channel_frame.h"
#include "prescription_test_pages.h"
#include "text_recognition_channel.h"

#include "core/clock.h"
#include "data/services/backend/backend_client.h"
#include "data/services/prescription_scan/prescription_scan_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/text_recognition/text_recognition_service.h"
#include "test_support/test_util.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <iostream>

namespace halvex::host {
namespace {

using halvex::test::await;

QString pagePath(const QString& name) { return QStringLiteral(HALVEX_HOST_TESTDATA "/prescriptions/") + name + u".png"_qs; }

// The on-device scan of the application over the real channel and the real Tesseract.
struct OnDeviceScan {
    // The order matters: each member is handed to later ones by pointer or reference, so it must
    // be built before them and destroyed after them.
    ChannelRegistry registry;
    TextRecognitionServiceImpl recognition{&registry};
    InMemorySecureStorage storage;
    // A loopback address: a request to the backend would not leave this machine.
    BackendClient client{BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs}, storage};
    PrescriptionScanServiceImpl scanner{client, &recognition};
    OnDeviceScan() { registerNativeChannels(registry); }
};

// The stored pages, drawn with the bundled fonts: kept as files so that every run reads the same pixels.
// Regenerate them after changing a page with
//   build/host/host_tests --gtest_also_run_disabled_tests --gtest_filter='PrescriptionReading.DISABLED_*'
TEST(PrescriptionReading, DISABLED_DrawsTheStoredPages) {
    // QImage::save creates no folders; the name "x" only serves to get the folder's path.
    QDir().mkpath(QFileInfo(pagePath(u"x"_qs)).path());
    for (const test::PrescriptionTestPage& page : test::prescriptionTestPages())
        ASSERT_TRUE(test::drawPrescriptionPage(page).save(pagePath(page.name), "PNG")) << page.name.toStdString();
}

TEST(PrescriptionReading, TesseractReadsTheMainFieldsOfDrawnPrescriptions) {
    // The pages are dated up to 10.06.2026, so this fixed day keeps them in the recent past
    // whenever the test runs.
    const ScopedFixedClock clock(Timestamp::fromQDateTime(QDateTime(QDate(2026, 6, 15), QTime(10, 0))));
    OnDeviceScan scan;
    int expectedCount = 0, readCount = 0;
    for (const test::PrescriptionTestPage& page : test::prescriptionTestPages()) {
        QFile file(pagePath(page.name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const PrescriptionScanOutcome outcome = await(scan.scanner.scanWithOcr(file.readAll()));
        ASSERT_EQ(outcome.status, PrescriptionScanStatus::recognized) << page.name.toStdString();
        const Json& read = *outcome.data;
        QStringList missed;
        // A field the scan left out reads as null, so it counts as missed and is printed as
        // "doctor=null".
        for (const auto& [key, value] : page.expected.items()) {
            ++expectedCount;
            if (read.value(key, Json()) == value)
                ++readCount;
            else
                missed << QString::fromStdString(key + "=" + read.value(key, Json()).dump());
        }
        std::cout << page.name.toStdString() << ": " << page.expected.size() - size_t(missed.size()) << " of "
                  << page.expected.size() << " fields" << (missed.isEmpty() ? "" : ", missed ")
                  << missed.join(u", "_qs).toStdString() << '\n';
        // The fields a prescription is filed by.
        for (const char* key : {"last_name", "birth_date", "date", "insurance_company", "diagnosis", "treatments"})
            EXPECT_EQ(read.value(key, Json()), page.expected.value(key, Json())) << page.name.toStdString() << " " << key;
        EXPECT_EQ(read.value("doctor_signature_present", Json()), "unknown");
    }
    std::cout << "field recall: " << readCount << " of " << expectedCount << '\n';
    // At least 90 percent in whole numbers: of 80 fields, 72 pass (720 >= 720) and 71 do not
    // (710).
    EXPECT_GE(readCount * 10, expectedCount * 9);
}

}  // namespace
}  // namespace halvex::host
