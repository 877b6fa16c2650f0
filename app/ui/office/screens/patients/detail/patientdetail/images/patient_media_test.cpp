// The media tab's rules: the kind of a medium, the type and title filter, and the names of uploads.
#include "ui/office/screens/patients/detail/patientdetail/images/patient_media.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Sets just the fields the media rules read. Without the last argument the title is nullopt, which
// is how the untitled rows below come about.
PatientImage medium(qint64 id, QString path, QString type, std::optional<QString> title = std::nullopt) {
    PatientImage m;
    m.id = id;
    m.imagePath = std::move(path);
    m.mediaType = std::move(type);
    m.title = std::move(title);
    return m;
}

TEST(PatientMediaTest, AVideoComesBeforeADocumentAndEndingsCountInAnyCase) {
    struct Case {
        const char16_t* path;
        const char16_t* type;
        const char16_t* kind;
        const char16_t* listTitle;
    };
    // Several rows let type and ending contradict each other. "p/a.pdf" typed "video" is of kind
    // "video" but still listed as "Dokument", because mediaListTitle looks at the document type
    // and the .pdf ending and never asks whether the medium is a video. "p/a.avi" typed "document"
    // is a video by its ending and gets its list title from its type.
    for (const Case& c : {Case{u"p/a.jpg", u"image", u"image", u"Ohne Titel"}, Case{u"p/a.PDF", u"image", u"document", u"Dokument"},
                          Case{u"p/a.bin", u"document", u"document", u"Dokument"}, Case{u"p/a.MOV", u"image", u"video", u"Ohne Titel"},
                          Case{u"p/a.pdf", u"video", u"video", u"Dokument"}, Case{u"p/a.webm", u"image", u"video", u"Ohne Titel"},
                          Case{u"p/a.avi", u"document", u"video", u"Dokument"}}) {
        const PatientImage m = medium(1, QString::fromUtf16(c.path), QString::fromUtf16(c.type));
        // Names the row in a failure message, as all rows share the same two expectations.
        SCOPED_TRACE(m.imagePath.toStdString() + " " + m.mediaType.toStdString());
        EXPECT_EQ(mediaTypeOf(m), QString::fromUtf16(c.kind));
        EXPECT_EQ(mediaListTitle(m), QString::fromUtf16(c.listTitle));
    }
    // A stored title wins over the .pdf ending, and its outer blanks are cut.
    EXPECT_EQ(mediaListTitle(medium(1, u"a.pdf"_qs, u"image"_qs, u"  Befund  "_qs)), u"Befund"_qs);
    EXPECT_EQ(mediaKindLabel(medium(1, u"a.pdf"_qs, u"image"_qs)), u"Dokument"_qs);
    EXPECT_EQ(mediaKindLabel(medium(1, u"a.mov"_qs, u"image"_qs)), u"Video"_qs);
    EXPECT_EQ(mediaKindLabel(medium(1, u"a.jpg"_qs, u"image"_qs)), u"Bild"_qs);
}

TEST(PatientMediaTest, TheFilterKeepsTheSelectedKindsAndTitlesContainingTheQuery) {
    // The ids 1 to 5 sit at positions 0 to 4, and the expectations below are positions, not ids.
    // The fourth medium is typed "image" but ends in ".PDF", so the filter takes it as a document:
    // position 3 shows up for "document" and is missing for "image".
    const std::vector<PatientImage> all{medium(1, u"a.jpg"_qs, u"image"_qs, u"Knie links"_qs),
                                        medium(2, u"b.jpg"_qs, u"image"_qs),
                                        medium(3, u"c.mov"_qs, u"video"_qs, u"Gangbild"_qs),
                                        medium(4, u"d.PDF"_qs, u"image"_qs, u"Befund Knie"_qs),
                                        medium(5, u"e.pdf"_qs, u"document"_qs)};
    struct Case {
        QStringList types;
        QString query;
        std::vector<int> shown;
    };
    for (const Case& c : {Case{{}, u""_qs, {0, 1, 2, 3, 4}},
                          Case{{}, u"  KNIE "_qs, {0, 3}},  // case and blanks of the query do not matter
                          Case{{}, u"x"_qs, {}},            // a medium without title never matches
                          Case{{u"video"_qs, u"document"_qs}, u""_qs, {2, 3, 4}},
                          Case{{u"document"_qs}, u"knie"_qs, {3}},
                          Case{{u"image"_qs}, u""_qs, {0, 1}}}) {
        SCOPED_TRACE(c.types.join(u',').toStdString() + " / " + c.query.toStdString());
        // The filter takes a set, so the order in which a row lists its types has no influence;
        // the positions still come back in list order.
        EXPECT_EQ(filteredMediaPositions(all, QSet<QString>(c.types.begin(), c.types.end()), c.query), c.shown);
    }
}

TEST(PatientMediaTest, UploadsAreSortedByTheirExtensionAndDocumentsNamedAfterTheFile) {
    EXPECT_EQ(documentTitleFromFileName(u"Befund.PDF"_qs), u"Befund"_qs);
    EXPECT_EQ(documentTitleFromFileName(u"Arztbrief.2025.pdf"_qs), u"Arztbrief.2025"_qs);
    // Without the dot there is no ending to remove, so the name stays whole.
    EXPECT_EQ(documentTitleFromFileName(u"pdf"_qs), u"pdf"_qs);
    for (const char16_t* v : {u"mp4", u"mov", u"avi", u"mkv", u"webm", u"m4v", u"3gp"}) EXPECT_TRUE(isUploadVideoExtension(QString::fromUtf16(v)));
    // "MOV" is refused because the function expects a lower-case extension, and the empty string
    // stands for a file without one.
    for (const char16_t* v : {u"heic", u"jpg", u"pdf", u"MOV", u""}) EXPECT_FALSE(isUploadVideoExtension(QString::fromUtf16(v)));
    // Pins the size of the offered list, so adding or removing an extension has to be repeated
    // here.
    EXPECT_EQ(uploadableMediaExtensions().size(), 12);
}

}  // namespace
}  // namespace halvex
