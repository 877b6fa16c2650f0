// Laying a captured signature on white: transparent pixels turn white, the strokes stay, the size is
// kept; bytes that are no image come back as they were.
#include "data/services/signature/signature_verification_service.h"

#include "core/debug_log.h"
#include "test_support/png_images.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// One opaque black pixel on a transparent layer is enough to tell the cases apart: (0, 0) must
// turn white and (5, 5) must stay black.
TEST(SignatureFlattening, TransparentBecomesWhiteAndUnreadableBytesStay) {
    QImage layer(QSize(40, 20), QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    layer.setPixelColor(5, 5, QColor(0, 0, 0, 255));
    const QImage flat = decodeImage(await(SignatureVerificationService::flattenOnWhite(encodePng(layer))));
    // Stops the test on a wrong size, because the pixel checks below need coordinates inside the
    // image.
    ASSERT_EQ(flat.size(), QSize(40, 20));
    EXPECT_FALSE(flat.hasAlphaChannel());
    EXPECT_EQ(flat.pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(flat.pixelColor(5, 5), QColor(Qt::black));

    DebugLogCapture log;
    // These bytes make the decoder fail, so the catch branch of `flattenOnWhite` runs: one log
    // line, and the input comes back unchanged.
    const QByteArray junk = "kein Bild";
    EXPECT_EQ(await(SignatureVerificationService::flattenOnWhite(junk)), junk);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines()[0].startsWith(u"⚠️ Unterschrift konnte nicht auf weiß gelegt werden: "_qs));
}

TEST(SignatureVerdictText, OnlyTheThreeExactTextsAreVerdicts) {
    EXPECT_EQ(signatureVerdictFromText(u"signature"_qs), SignatureVerdict::signature);
    EXPECT_EQ(signatureVerdictFromText(u"scribble"_qs), SignatureVerdict::scribble);
    EXPECT_EQ(signatureVerdictFromText(u"empty"_qs), SignatureVerdict::empty);
    // Wrong case, a leading space and empty text all miss the exact comparison. Even "unknown" has
    // no branch of its own and gets its value from the fallback.
    for (const char16_t* other : {u"SIGNATURE", u" signature", u"", u"unknown"})
        EXPECT_EQ(signatureVerdictFromText(QString::fromUtf16(other)), SignatureVerdict::unknown);
}

}  // namespace
}  // namespace halvex
