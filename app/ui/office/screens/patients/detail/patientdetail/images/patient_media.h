#pragma once

#include "data/entities/db/patient_image.h"

#include <QSet>
#include <QString>

#include <span>
#include <vector>

namespace halvex {

// "video", "document" or "image": a video first (by media type or file ending), then a document.
QString mediaTypeOf(const PatientImage& image);

// Whether a medium passes the media tab's filter: its type among the selected ones (any when none is
// selected), and its title, lower-cased, containing the trimmed, lower-cased query (a medium without
// title never matches a non-empty query).
bool passesMediaFilter(const PatientImage& image, const QSet<QString>& selectedTypes, const QString& query);

// The positions in `all` of the media that pass the filter, in list order.
std::vector<int> filteredMediaPositions(std::span<const PatientImage> all, const QSet<QString>& selectedTypes,
                                        const QString& query);

// The dialog titles of the tab by kind: "Dokument", "Video" or "Bild".
QString mediaKindLabel(const PatientImage& image);
// The title of a list row: the trimmed title, else "Dokument" for a document and "Ohne Titel" otherwise.
QString mediaListTitle(const PatientImage& image);

// The file extensions the media upload offers, and the ones it stores as videos.
const QStringList& uploadableMediaExtensions();
bool isUploadVideoExtension(const QString& lowerExtension);
// "Befund.PDF" → "Befund": the file name without a final ".pdf" of any case.
QString documentTitleFromFileName(const QString& fileName);

}  // namespace halvex
