/*
 * Checks the extension whitelist of the uploader against a table of accepted, mixed-case and
 * refused inputs.
 */
#include "data/services/office/office_image_uploader.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// "logo" is what extensionOf yields for a name without a dot, and "png/../x" shows that a known
// beginning is not enough.
TEST(OfficeImageUploader, OnlyTheFourPictureKindsHaveAContentType) {
    const struct {
        const char* extension;
        std::optional<QString> type;
    } cases[] = {
        {"jpg", u"image/jpeg"_qs}, {"JPEG", u"image/jpeg"_qs}, {"Png", u"image/png"_qs}, {"webp", u"image/webp"_qs},
        {"GIF", u"image/gif"_qs},  {"heic", std::nullopt},     {"svg", std::nullopt},    {"html", std::nullopt},
        {"bmp", std::nullopt},     {"", std::nullopt},         {"png/../x", std::nullopt}, {"logo", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OfficeImageUploader::mimeForExtension(QString::fromUtf8(c.extension)), c.type) << c.extension;
}

}  // namespace
}  // namespace halvex
