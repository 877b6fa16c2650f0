/*
 * Supplies German labels for the toolkit's file dialog and installs them together with the
 * catalogues found for the current locale.
 */
#include "ui/shared/views/pdf/toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <cstring>

namespace halvex {

QString ToolkitTextSupplement::translate(const char* context, const char* sourceText, const char*, int) const {
    if (!context || !sourceText || std::strcmp(context, "FileDialog") != 0) return {};
    if (std::strcmp(sourceText, "File name") == 0) return QStringLiteral("Dateiname");
    if (std::strcmp(sourceText, "Filter") == 0) return QStringLiteral("Dateityp");
    // A null string makes Qt ask the translator installed before this one.
    return {};
}

void installToolkitGermanTexts() {
    QCoreApplication* app = QCoreApplication::instance();
    for (const char* catalogue : {"qtbase", "qtdeclarative"}) {
        // Loaded translators belong to the application and must live as long as their texts are
        // used; one that finds no catalogue is deleted.
        auto* translator = new QTranslator(app);
        if (translator->load(QLocale(), QString::fromLatin1(catalogue), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
    QCoreApplication::installTranslator(new ToolkitTextSupplement(app));
}

}  // namespace halvex
