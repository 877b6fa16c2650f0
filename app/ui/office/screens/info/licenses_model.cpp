/*
 * Reads the licence registry from JSON, groups it by package and hands it to QML. The grouped list
 * sits in a cache shared by all instances, filled either by load on a later turn of the event loop
 * or directly by licensesOf. packages and openPackage rely on the same sorted order, so a row
 * index from the one fits the other. The cache has no lock, so calls must stay on one thread.
 */
#include "ui/office/screens/info/licenses_model.h"

#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args_of.h"
#include "ui/shared/navigation/routes.h"

#include <QFile>
#include <QPointer>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>

namespace halvex {

namespace {

struct Cache {
    // No value means not read yet; an empty list means that reading failed or found nothing, and
    // counts as loaded.
    std::optional<std::vector<LicensePackage>> packages;
    QString path = QStringLiteral(":/assets/licenses/licenses.json");
};

Cache& cache() {
    static Cache c;
    return c;
}

QString firstLine(const LicensePackage& p) {
    // A package may have a licence without paragraphs, so both levels are checked before the first
    // text is taken.
    if (p.licenses.empty() || p.licenses.front().empty()) return {};
    return p.licenses.front().front().text;
}

}  // namespace

std::optional<std::vector<LicenseRegistryEntry>> readLicenseRegistry(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // With exceptions turned off, broken JSON gives a discarded value, which is not an array and
    // so ends in nullopt.
    const auto json = nlohmann::json::parse(file.readAll().toStdString(), nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<LicenseRegistryEntry> out;
    for (const auto& e : json) {
        // One entry without its two keys rejects the whole registry, while a package name that is
        // not a string or a paragraph that is not an object is merely skipped.
        if (!e.is_object() || !e.contains("packages") || !e.contains("paragraphs")) return std::nullopt;
        LicenseRegistryEntry entry;
        for (const auto& p : e["packages"])
            if (p.is_string()) entry.packages << QString::fromStdString(p.get<std::string>());
        for (const auto& p : e["paragraphs"]) {
            if (!p.is_object()) continue;
            entry.paragraphs.push_back({QString::fromStdString(p.value("text", std::string())), p.value("indent", 0)});
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Turns entries that name several packages into packages with several licences: entries for [b, a]
// and [a] give a with two licences and b with one.
std::vector<LicensePackage> groupLicenses(const std::vector<LicenseRegistryEntry>& entries) {
    std::vector<LicensePackage> out;
    // Holds positions instead of pointers, because out may reallocate while it grows. They are
    // valid only until the sort below.
    std::map<QString, std::size_t> index;
    for (const auto& e : entries)
        for (const QString& name : e.packages) {
            auto it = index.find(name);
            if (it == index.end()) {
                it = index.emplace(name, out.size()).first;
                out.push_back({name, {}});
            }
            out[it->second].licenses.push_back(e.paragraphs);
        }
    // Stable, so names that differ only in case keep the order of their first appearance.
    std::stable_sort(out.begin(), out.end(), [](const LicensePackage& a, const LicensePackage& b) {
        return QString::compare(a.name, b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

LicensesModel::LicensesModel(QObject* parent) : QObject(parent) {}

bool LicensesModel::loaded() const { return cache().packages.has_value(); }

QVariantList LicensesModel::packages() const {
    QVariantList out;
    if (!cache().packages) return out;
    for (const auto& p : *cache().packages)
        out.push_back(QVariantMap{{u"name"_qs, p.name}, {u"firstLine"_qs, firstLine(p)}});
    return out;
}

void LicensesModel::load() {
    if (loaded() || m_loading) return;
    m_loading = true;
    Q_EMIT changed();
    // The delay lets the loading state reach the page before the parsing blocks the thread. With
    // this as context, the callback is dropped if the model is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Another instance or licensesOf may have filled the cache since the timer was set.
        if (!cache().packages) {
            const auto entries = readLicenseRegistry(cache().path);
            // A failed read is stored as an empty list and therefore not tried again.
            cache().packages = entries ? groupLicenses(*entries) : std::vector<LicensePackage>{};
        }
        m_loading = false;
        Q_EMIT changed();
    });
}

QVariantList LicensesModel::licensesOf(const QString& name) const {
    QVariantList out;
    // Reads the registry on the spot if load has not done so, so the texts are available without a
    // prior load.
    if (!cache().packages) {
        const auto entries = readLicenseRegistry(cache().path);
        cache().packages = entries ? groupLicenses(*entries) : std::vector<LicensePackage>{};
    }
    for (const auto& p : *cache().packages) {
        if (p.name != name) continue;
        for (const auto& sequence : p.licenses) {
            QVariantList paragraphs;
            for (const auto& para : sequence)
                paragraphs.push_back(QVariantMap{{u"text"_qs, para.text}, {u"indent"_qs, para.indent}});
            // push_back adds the paragraphs as one nested list; append with a list would splice
            // them in and lose the borders between licences.
            out.push_back(paragraphs);
        }
    }
    return out;
}

QString LicensesModel::packageNameFor(QObject* router, int entryId) const {
    const auto license = routeArgsOf<LicenseRouteArgs>(router, entryId);
    return license ? license->name : QString();
}

void LicensesModel::openPackage(QObject* context, int index) const {
    if (!cache().packages || index < 0 || index >= int(cache().packages->size())) return;
    const LicensePackage& p = (*cache().packages)[std::size_t(index)];
    LicenseRouteArgs args{.name = p.name};
    for (const auto& sequence : p.licenses) {
        QStringList lines;
        for (const auto& para : sequence) lines << para.text;
        // Each licence becomes one text with a blank line between paragraphs; the indents are not
        // carried over.
        args.licenses.push_back({QStringList{p.name}, lines.join(u"\n\n"_qs)});
    }
    navigate(context, routeTo(std::move(args)));
}

void LicensesModel::resetForTests(const QString& path) {
    // The packages must go together with the path, otherwise the list from the earlier file would
    // still be served.
    cache().packages.reset();
    cache().path = path.isEmpty() ? QStringLiteral(":/assets/licenses/licenses.json") : path;
}

}  // namespace halvex
