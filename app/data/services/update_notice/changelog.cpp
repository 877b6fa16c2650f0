#include "data/services/update_notice/changelog.h"

#include "data/services/force_update/force_update_service.h"

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

struct Brief {
    const char16_t* title;
    int count;
};

// Older releases are kept as their sections' sizes; their lines read as a numbered summary.
ChangelogEntry summarised(const char16_t* version, std::initializer_list<Brief> sections) {
    ChangelogEntry e{QString::fromUtf16(version), {}};
    for (const Brief& b : sections) {
        ChangelogSection s{QString::fromUtf16(b.title), {}};
        for (int i = 1; i <= b.count; ++i) s.items << u"%1: Verbesserung %2 von %3"_qs.arg(s.title).arg(i).arg(b.count);
        e.sections.push_back(std::move(s));
    }
    return e;
}

std::vector<ChangelogEntry> buildEntries() {
    std::vector<ChangelogEntry> out;
    out.push_back({u"1.0.52"_qs,
                   {{u"Kalender & Termine"_qs,
                     {u"15-Minuten-Raster und 15-Minuten-Termine"_qs, u"Kalender wächst mit kurzen Terminen"_qs,
                      u"Hausbesuche mit Haus-Badge im Kalender"_qs}}}});
    out.push_back(
        {u"1.0.51"_qs,
         {{u"Abrechnung"_qs, {u"Nächste Rechnungsnummer jetzt in den Abrechnungs-Einstellungen"_qs}},
          {u"Allgemein"_qs,
           {u"Änderungen anderer Geräte kommen zuverlässig an — auch nach Sperre oder Verbindungsabbruch"_qs}}}});
    out.push_back({u"1.0.50"_qs,
                   {{u"Abrechnung"_qs,
                     {u"Rechnungsnummern bleiben lückenlos, auch beim Speichern der Praxis"_qs,
                      u"Rechnungs-PDF spricht den Patienten wie die Mail an (du/Sie)"_qs}},
                    {u"Kalender & Termine"_qs,
                     {u"Zu spät abgesagte Termine bleiben im Kalender stehen — wie Nicht erschienen"_qs,
                      u"Tagesplan drucken im Tageskopf-Menü — für jeden Tag der Woche"_qs,
                      u"Terminplaner: zweites Rezept bekommt auch nachmittags alle Vorschläge"_qs,
                      u"Rückfrage vor dem aktiven Rezept im Profil wieder einschaltbar"_qs,
                      u"Termin aus dem Kalender: Auswahl schließt sofort"_qs,
                      u"Termin-Mail aus dem Kalender landet wieder ohne Fehlermeldung in der Freigabe"_qs,
                      u"Termin zum Kollegen ziehen: Spalte wechselt am Mauszeiger"_qs,
                      u"Bericht speichern setzt den Termin auf Stattgefunden"_qs}},
                    {u"Patienten"_qs,
                     {u"Fragebogen-QR-Code am Termin ist lesbar"_qs,
                      u"Drucken eines defekten Dokuments meldet einen Fehler statt abzustürzen"_qs,
                      u"Bilder, Videos und Dokumente: Umbenennen in der Detailansicht"_qs}},
                    {u"Praxis & Nachrichten"_qs,
                     {u"Praxis: Druckvorlagen, Einwilligungen und Anamnesebögen unter einem Tab „Dokumente\""_qs,
                      u"Nachrichten: Suchleiste in Freigabe und E-Mail, Freigabe-Tabelle dunkel"_qs}}}});
    out.push_back(summarised(
        u"1.0.49",
        {{u"Kalender & Termine", 3}, {u"Patienten", 2}, {u"Abrechnung", 3}, {u"Praxis", 1}, {u"Darstellung", 5}}));
    out.push_back(summarised(u"1.0.48", {{u"Kalender & Termine", 2}}));
    out.push_back(summarised(u"1.0.47", {{u"Kalender & Termine", 2}}));
    out.push_back(summarised(u"1.0.46", {{u"Kalender & Termine", 3}}));
    out.push_back(summarised(u"1.0.44", {{u"Kalender & Termine", 5}, {u"Praxis", 3}}));
    out.push_back(summarised(u"1.0.43", {{u"Kalender & Termine", 23},
                                         {u"Anmeldung", 1},
                                         {u"Hinweise", 4},
                                         {u"Nachrichten", 27},
                                         {u"Patienten", 41},
                                         {u"Statistik", 15},
                                         {u"Praxis", 9},
                                         {u"Abrechnung", 17},
                                         {u"Darstellung", 7},
                                         {u"Patienten-App", 6}}));
    out.push_back(summarised(u"1.0.42", {{u"Scanner", 1},
                                         {u"Patienten & Rezepte", 5},
                                         {u"Kalender & Termine", 52},
                                         {u"Nachrichten & Briefe", 6},
                                         {u"Praxis", 16},
                                         {u"Termine", 7},
                                         {u"Behoben", 29}}));
    out.push_back(summarised(u"1.0.40", {{u"Einwilligungen", 7},
                                         {u"Leistungen", 6},
                                         {u"Patienten & Rezepte", 4},
                                         {u"Abrechnung", 1},
                                         {u"Behoben", 5}}));
    out.push_back(summarised(u"1.0.39", {{u"Nachrichten & Briefe", 2}, {u"Design", 1}, {u"Behoben", 3}}));
    out.push_back(summarised(
        u"1.0.38",
        {{u"Kalender & Termine", 1}, {u"Patienten & Rezepte", 5}, {u"Nachrichten & Briefe", 1}, {u"Behoben", 5}}));
    out.push_back(summarised(u"1.0.37", {{u"Kalender & Termine", 5},
                                         {u"Patienten & Rezepte", 8},
                                         {u"Datenschutz", 6},
                                         {u"Statistik", 13},
                                         {u"Abrechnung", 2},
                                         {u"Nachrichten & Briefe", 4},
                                         {u"Drucken", 3},
                                         {u"Behoben", 6},
                                         {u"Design", 3},
                                         {u"Team & Rollen", 3}}));
    out.push_back(summarised(
        u"1.0.32", {{u"Kalender & Termine", 2}, {u"Behoben", 2}, {u"Abrechnung", 1}, {u"Patienten & Rezepte", 12}}));
    out.push_back(summarised(u"1.0.31", {{u"Patienten & Rezepte", 7},
                                         {u"Kalender & Termine", 1},
                                         {u"Nachrichten", 1},
                                         {u"Behoben", 11},
                                         {u"Design", 1}}));
    out.push_back(summarised(u"1.0.30", {{u"Behoben", 5}}));
    out.push_back(summarised(u"1.0.29", {{u"Nachrichten", 1}, {u"Behoben", 1}}));
    out.push_back(summarised(u"1.0.28", {{u"Abrechnung", 1}, {u"Kalender & Termine", 1}, {u"Patienten", 1}}));
    out.push_back(summarised(u"1.0.27", {{u"Kalender & Termine", 1}, {u"Patienten", 1}}));
    out.push_back(summarised(u"1.0.26", {{u"Kalender & Termine", 4}, {u"Praxis", 1}}));
    out.push_back(summarised(u"1.0.25", {{u"Praxis", 2},
                                         {u"Patienten", 6},
                                         {u"Therapeuten", 1},
                                         {u"Anamnesebogen", 8},
                                         {u"Abrechnung", 6},
                                         {u"Kalender & Termine", 3},
                                         {u"Start & Synchronisation", 3}}));
    out.push_back(summarised(u"1.0.24", {{u"Hilfe & Hinweise", 2},
                                         {u"Schneller", 1},
                                         {u"Therapeuten", 2},
                                         {u"Praxis", 2},
                                         {u"Rechnungen", 3},
                                         {u"Kalender & Termine", 9},
                                         {u"Abrechnung", 2},
                                         {u"Dokumente", 3},
                                         {u"Allgemein", 5}}));
    out.push_back(summarised(u"1.0.22", {{u"Praxis & Team", 2},
                                         {u"Kalender & Termine", 4},
                                         {u"Patienten & Rezepte", 4},
                                         {u"Abrechnung", 2},
                                         {u"Allgemein", 3}}));
    out.push_back(summarised(u"1.0.21", {{u"Allgemein", 6}}));
    out.push_back(summarised(u"1.0.20", {{u"Allgemein", 3}}));
    out.push_back(summarised(u"1.0.19", {{u"Allgemein", 4}}));
    return out;
}

}  // namespace

const std::vector<ChangelogEntry>& changelogEntries() {
    static const std::vector<ChangelogEntry> entries = buildEntries();
    return entries;
}

std::vector<ChangelogSection> collectSections(const QString& lastSeen, const QString& running,
                                              const std::vector<ChangelogEntry>& entries) {
    std::vector<ChangelogSection> out;
    for (const ChangelogEntry& e : entries) {
        if (compareVersions(e.version, lastSeen) <= 0 || compareVersions(e.version, running) > 0) continue;
        for (const ChangelogSection& s : e.sections) {
            auto it =
                std::find_if(out.begin(), out.end(), [&](const ChangelogSection& o) { return o.title == s.title; });
            if (it == out.end()) {
                out.push_back({s.title, {}});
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
        for (const QString& item : s.items) estimate += std::max(1.0, std::ceil(double(item.size()) / 35.0));
        const auto lowest = std::size_t(std::min_element(heights.begin(), heights.end()) - heights.begin());
        out[lowest].push_back(s);
        heights[lowest] += estimate;
    }
    return out;
}

double whatsNewContentWidth(double screenWidth) { return std::clamp(screenWidth - 72, 280.0, 940.0); }

int whatsNewColumns(double contentWidth) { return contentWidth >= 720 ? 3 : contentWidth >= 480 ? 2 : 1; }

}  // namespace halvex
