/*
 * Answers the publisher's details and the version from macros that a build may define beforehand
 * and from the running application; the macros must be quoted literals, because they are joined at
 * compile time.
 */
#include "ui/shared/views/info/brand_info.h"

#include <QCoreApplication>

#ifndef HALVEX_DOWNLOAD_PAGE
#define HALVEX_DOWNLOAD_PAGE "halvex.de/download"
#endif
#ifndef HALVEX_PUBLISHER_NAME
#define HALVEX_PUBLISHER_NAME "halvex Software"
#endif
#ifndef HALVEX_PUBLISHER_STREET
#define HALVEX_PUBLISHER_STREET "Am Hafen 12"
#endif
#ifndef HALVEX_PUBLISHER_TOWN
#define HALVEX_PUBLISHER_TOWN "20457 Hamburg"
#endif

namespace halvex {

QString BrandInfo::downloadPage() { return QStringLiteral(HALVEX_DOWNLOAD_PAGE); }

QStringList BrandInfo::publisherLines() {
    return {QStringLiteral(HALVEX_PUBLISHER_NAME), QStringLiteral(HALVEX_PUBLISHER_STREET),
            QStringLiteral(HALVEX_PUBLISHER_TOWN)};
}

QString BrandInfo::developerLine() {
    return QStringLiteral(HALVEX_PUBLISHER_NAME ", " HALVEX_PUBLISHER_STREET ", " HALVEX_PUBLISHER_TOWN);
}

// Cuts at the first plus: "2.4.1+57" gives "2.4.1", and a version without a plus stays whole.
QString BrandInfo::version() {
    QString v = QCoreApplication::applicationVersion();
    const qsizetype plus = v.indexOf(u'+');
    if (plus >= 0) v.truncate(plus);
    return v;
}

}  // namespace halvex
