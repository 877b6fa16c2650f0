/*
 * Checks how language tags become Tesseract data names, without opening the library.
 */
#include "platform/linux/tesseract_text_recognizer.h"

#include <gtest/gtest.h>

namespace halvex::host {
namespace {

TEST(TesseractTextRecognizer, MapsLanguageTagsToDataNamesInOrderOfPreference) {
    struct Case {
        QStringList tags;
        QStringList names;
    };
    // With "en", "de-AT", "de-DE" the second "deu" is dropped as a duplicate; "-DE" has nothing
    // before its dash and gives no name.
    const std::vector<Case> cases = {
        {{u"de-DE"_qs, u"en-US"_qs}, {u"deu"_qs, u"eng"_qs}},
        {{u"de"_qs}, {u"deu"_qs}},
        {{u"en"_qs, u"de-AT"_qs, u"de-DE"_qs}, {u"eng"_qs, u"deu"_qs}},
        {{u"fr-FR"_qs}, {u"fra"_qs}},
        {{QString(), u"xx-YY"_qs, u"-DE"_qs}, {}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tesseractLanguagesFor(c.tags), c.names) << c.tags.join(u',').toStdString();
}

}  // namespace
}  // namespace halvex::host
