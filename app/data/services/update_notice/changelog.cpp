/*
 * Reads the bundled release notes and arranges those that are new to the user in columns.
 * changelogEntries supplies the notes, collectSections picks the versions after the last one seen
 * and merges their sections by title, and distributeSections spreads the result over columns,
 * whose number follows from the content width. A resource that is missing or unreadable is logged
 * and gives an empty list.
 */
#include "data/services/update_notice/changelog.h"

#include "core/debug_log.h"
#include "data/services/force_update/force_update_service.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

// The release notes are bundled as an array of {"version", "sections": [{"title", "items": [text…]}]},
// newest first.
std::vector<ChangelogEntry> readEntries() {
    QFile file(u":/assets/changelog/changelog.json"_qs);
    if (!file.open(QIODevice::ReadOnly)) {
        debugLog(u"❌ Changelog resource missing"_qs);
        return {};
    }
    const auto text = [](const nlohmann::json& j) { return QString::fromStdString(j.get<std::string>()); };
    try {
        // Filled inside the try block, so an error in any entry drops the entries read before it
        // as well.
        std::vector<ChangelogEntry> out;
        for (const auto& e : nlohmann::json::parse(file.readAll().toStdString())) {
            ChangelogEntry entry{text(e.at("version")), {}};
            for (const auto& s : e.at("sections")) {
                ChangelogSection section{text(s.at("title")), {}};
                for (const auto& item : s.at("items")) section.items << text(item);
                entry.sections.push_back(std::move(section));
            }
            out.push_back(std::move(entry));
        }
        return out;
    } catch (const nlohmann::json::exception& e) {
        debugLog(u"❌ Changelog resource unreadable: "_qs + QString::fromUtf8(e.what()));
        return {};
    }
}

}  // namespace

const std::vector<ChangelogEntry>& changelogEntries() {
    // Read on the first call and kept until the program ends, including an empty list after a
    // failed read.
    static const std::vector<ChangelogEntry> entries = readEntries();
    return entries;
}

std::vector<ChangelogSection> collectSections(const QString& lastSeen, const QString& running,
                                              const std::vector<ChangelogEntry>& entries) {
    std::vector<ChangelogSection> out;
    for (const ChangelogEntry& e : entries) {
        // The last seen version is excluded and the running one included: from 1.0 to 1.2, notes
        // of 1.1 and 1.2 are kept, those of 1.0 and 1.3 not.
        if (compareVersions(e.version, lastSeen) <= 0 || compareVersions(e.version, running) > 0) continue;
        for (const ChangelogSection& s : e.sections) {
            auto it =
                std::find_if(out.begin(), out.end(), [&](const ChangelogSection& o) { return o.title == s.title; });
            if (it == out.end()) {
                out.push_back({s.title, {}});
                // push_back may move the elements, so the iterator is taken anew.
                it = out.end() - 1;
            }
            it->items += s.items;
        }
    }
    return out;
}

std::vector<std::vector<ChangelogSection>> distributeSections(const std::vector<ChangelogSection>& sections,
                                                              int columns) {
    if (columns <= 1) return {sections};
    std::vector<std::vector<ChangelogSection>> out(static_cast<std::size_t>(columns));
    std::vector<double> heights(static_cast<std::size_t>(columns), 0.0);
    for (const ChangelogSection& s : sections) {
        double estimate = 1.5;
        // An item counts one per 35 characters begun and at least 1: items of 20 and 36 characters
        // give 1.5 + 1 + 2 = 4.5.
        for (const QString& item : s.items) estimate += std::max(1.0, std::ceil(double(item.size()) / 35.0));
        // min_element returns the first minimum, so equal heights fill the left column first.
        const auto lowest = std::size_t(std::min_element(heights.begin(), heights.end()) - heights.begin());
        out[lowest].push_back(s);
        heights[lowest] += estimate;
    }
    return out;
}

// 1000 gives 928, while 300 is raised to 280 and 1200 is cut to 940.
double whatsNewContentWidth(double screenWidth) { return std::clamp(screenWidth - 72, 280.0, 940.0); }

int whatsNewColumns(double contentWidth) { return contentWidth >= 720 ? 3 : contentWidth >= 480 ? 2 : 1; }

}  // namespace halvex
