#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

// One paragraph of a licence notice; indent −1 marks a centred heading.
struct LicenseParagraph {
    QString text;
    int indent = 0;
    friend bool operator==(const LicenseParagraph&, const LicenseParagraph&) = default;
};

// One entry of the licence registry: the packages it names and its paragraphs.
struct LicenseRegistryEntry {
    QStringList packages;
    std::vector<LicenseParagraph> paragraphs;
};

// One row of the licence list: a package and the paragraph sequences of every entry naming it.
struct LicensePackage {
    QString name;
    std::vector<std::vector<LicenseParagraph>> licenses;
};

// The licence notices of the libraries the program contains (a resource of the program); none when
// the file cannot be read or is not a list of entries.
std::optional<std::vector<LicenseRegistryEntry>> readLicenseRegistry(
    const QString& path = QStringLiteral(":/assets/licenses/licenses.json"));
// One item per package, its entries' paragraphs in registry order, sorted by name without regard to case.
std::vector<LicensePackage> groupLicenses(const std::vector<LicenseRegistryEntry>& entries);

// The licence list and pages for QML. The grouped list is computed on the first load and kept for the
// process.
class LicensesModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // [{name, firstLine}]
    Q_PROPERTY(QVariantList packages READ packages NOTIFY changed)
public:
    explicit LicensesModel(QObject* parent = nullptr);

    bool loading() const { return m_loading; }
    bool loaded() const;
    QVariantList packages() const;

    // Loads once per process (after the current event, so the progress circle shows).
    Q_INVOKABLE void load();
    // The paragraph sequences of a package: [[{text, indent}]]; empty for an unknown name.
    Q_INVOKABLE QVariantList licensesOf(const QString& name) const;
    // The package named by the licence page's route record (the router's page entry), or "".
    Q_INVOKABLE QString packageNameFor(QObject* router, int entryId) const;
    // Opens the licence page of the row.
    Q_INVOKABLE void openPackage(QObject* context, int index) const;

    // Tests: reads another file, or forgets the kept list.
    static void resetForTests(const QString& path = {});

Q_SIGNALS:
    void changed();

private:
    bool m_loading = false;
};

}  // namespace halvex
