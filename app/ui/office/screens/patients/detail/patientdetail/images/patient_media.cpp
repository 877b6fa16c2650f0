/*
 * Sorts media into kinds, filters them and derives their display titles from the fields of a
 * PatientImage, next to the extension rules for uploads. The filter compares against the strings
 * mediaTypeOf returns, so the selected types have to be spelled "video", "document" or "image".
 */
#include "ui/office/screens/patients/detail/patientdetail/images/patient_media.h"

namespace halvex {

QString mediaTypeOf(const PatientImage& image) {
    if (image.isVideo()) return u"video"_qs;
    if (image.isDocument()) return u"document"_qs;
    return u"image"_qs;
}

bool passesMediaFilter(const PatientImage& image, const QSet<QString>& selectedTypes, const QString& query) {
    if (!selectedTypes.isEmpty() && !selectedTypes.contains(mediaTypeOf(image))) return false;
    const QString q = query.trimmed().toLower();
    if (!q.isEmpty() && !image.title.value_or(QString()).toLower().contains(q)) return false;
    return true;
}

std::vector<int> filteredMediaPositions(std::span<const PatientImage> all, const QSet<QString>& selectedTypes,
                                        const QString& query) {
    std::vector<int> out;
    // The result holds positions instead of copies, so it fits `all` only until that list changes.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (passesMediaFilter(all[i], selectedTypes, query)) out.push_back(int(i));
    return out;
}

// Asks for a document first, the reverse of mediaTypeOf: a medium that counts as both is
// "Dokument" here and "video" there.
QString mediaKindLabel(const PatientImage& image) {
    if (image.isDocument()) return u"Dokument"_qs;
    if (image.isVideo()) return u"Video"_qs;
    return u"Bild"_qs;
}

QString mediaListTitle(const PatientImage& image) {
    const QString title = image.title.value_or(QString()).trimmed();
    if (!title.isEmpty()) return title;
    const bool document = image.mediaType == u"document" || image.imagePath.endsWith(u".pdf"_qs, Qt::CaseInsensitive);
    return document ? u"Dokument"_qs : u"Ohne Titel"_qs;
}

const QStringList& uploadableMediaExtensions() {
    static const QStringList list{u"jpg"_qs, u"jpeg"_qs, u"png"_qs, u"gif"_qs, u"webp"_qs, u"heic"_qs,
                                  u"heif"_qs, u"mp4"_qs, u"mov"_qs, u"webm"_qs, u"avi"_qs, u"pdf"_qs};
    return list;
}

// The comparison is case-sensitive, so callers lower the extension first: "mov" is found, "MOV" is
// not.
bool isUploadVideoExtension(const QString& lowerExtension) {
    static const QStringList videos{u"mp4"_qs, u"mov"_qs, u"avi"_qs, u"mkv"_qs, u"webm"_qs, u"m4v"_qs, u"3gp"_qs};
    return videos.contains(lowerExtension);
}

QString documentTitleFromFileName(const QString& fileName) {
    // The 4 is the length of ".pdf"; earlier dots stay, so "Arztbrief.2025.pdf" gives
    // "Arztbrief.2025".
    if (fileName.endsWith(u".pdf"_qs, Qt::CaseInsensitive)) return fileName.left(fileName.size() - 4);
    return fileName;
}

}  // namespace halvex
