#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/office_document.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace halvex {

// ---- The block syntax of document texts

enum class DocumentBlockKind { heading, bullet, paragraph };

struct DocumentBlock {
    DocumentBlockKind kind = DocumentBlockKind::paragraph;
    QString text;
    friend bool operator==(const DocumentBlock&, const DocumentBlock&) = default;
    friend size_t qHash(const DocumentBlock& block, size_t seed = 0) noexcept {
        return qHashMulti(seed, int(block.kind), block.text);
    }
};

// The kinds of signed documents.
inline constexpr QStringView kPrivacyDocumentKind = u"datenschutz";
inline constexpr QStringView kConsentDocumentKind = u"einwilligung";
inline constexpr QStringView kFeeAgreementDocumentKind = u"honorarvereinbarung";

// One block per non-empty trimmed line: "# " starts a heading, "- " a bullet, anything else is a
// paragraph; lines are never joined.
std::vector<DocumentBlock> parseDocumentBlocks(const QString& text);

// ---- The two practice documents ("datenschutz" and any other kind, the consent)

QString practiceDocumentTitle(const QString& kind);
QString practiceDocumentAppendixTitle(const QString& kind);
// The built-in text of the kind in the block syntax, with practice placeholders.
QString defaultPracticeDocumentTemplate(const QString& kind);

// Placeholder → value in their fixed order; missing values as "unsere Praxis" (name) or
// "(nicht hinterlegt)". Without a practice every value is the empty one.
std::vector<std::pair<QString, QString>> practiceDocumentValues(const Office* office);
// Every placeholder replaced literally, in the order of practiceDocumentValues.
QString renderPracticeDocumentText(const QString& text, const Office* office);
inline QString renderPracticeDocumentText(const QString& text, const std::optional<Office>& office) {
    return renderPracticeDocumentText(text, office ? &*office : nullptr);
}

// "ds-" or "ew-" and the 8 hexadecimal digits of the text fingerprint over the escaped rendered text,
// "|" and the escaped appendix version.
QString practiceDocumentVersion(const QString& appendixVersion, const QString& kind, const QString& renderedText);

// ---- Which text a practice document has

// The live stored documents of the kind, by id ascending (none as 0).
std::vector<OfficeDocument> practiceDocumentRows(const QString& kind, const std::vector<OfficeDocument>& documents);
// The content of the first row when it is not blank (as stored), else the built-in text.
QString practiceDocumentTemplateFor(const QString& kind, const std::vector<OfficeDocument>& documents);
QString resolvedPracticeDocumentText(const QString& kind, const std::vector<OfficeDocument>& documents,
                                     const std::optional<Office>& office);
// The date of the application's own appendix text of the kind.
QString practiceDocumentAppendixVersion(const QString& kind);
// The version of the practice's current text of the kind.
QString practiceDocumentVersionFor(const QString& kind, const std::vector<OfficeDocument>& documents,
                                   const std::optional<Office>& office);

}  // namespace halvex
