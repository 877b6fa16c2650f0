#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace halvex {

struct ChangelogSection {
    QString title;
    QStringList items;
    friend bool operator==(const ChangelogSection&, const ChangelogSection&) = default;
};

struct ChangelogEntry {
    QString version;
    std::vector<ChangelogSection> sections;
};

// The release notes built into the program, newest first.
const std::vector<ChangelogEntry>& changelogEntries();

// The sections of the entries newer than `lastSeen` and not newer than `running`, merged by title in
// the order the titles first appear (newest first), each with all its items.
std::vector<ChangelogSection> collectSections(const QString& lastSeen, const QString& running,
                                              const std::vector<ChangelogEntry>& entries = changelogEntries());

// The sections split into `columns` columns: with one column all in order; otherwise each section goes
// to the lowest column so far (leftmost on ties), estimated at 1.5 plus its items' 35-character lines.
std::vector<std::vector<ChangelogSection>> distributeSections(const std::vector<ChangelogSection>& sections,
                                                              int columns);
// The width of the what's-new content for a screen width, and its number of columns.
double whatsNewContentWidth(double screenWidth);
int whatsNewColumns(double contentWidth);

}  // namespace halvex
