// Reading a patient list workbook against the floor of its reading: unzipping the same sheet and shared
// strings with libzip and streaming them through QXmlStreamReader without looking at any cell.
#include "data/services/patient_import/patient_import_service.h"
#include "test_support/zip_writer.h"

#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <zip.h>

using namespace halvex;

namespace {

// Data rows only; the header row comes on top, so the sheet ends at row 10,001.
constexpr int kRows = 10000;
constexpr int kColumns = 20;

// One letter per column, 0 to A and 19 to T, so this holds for at most 26 columns.
QString columnName(int c) { return QString(QChar(u'A' + c)); }

// 10,000 patients in 20 columns: texts as shared strings (each distinct text once), birth and first-visit
// dates in date styles, numbers and booleans.
QByteArray patientWorkbook() {
    QStringList strings;
    QHash<QString, int> index;
    // Returns the position of a text in the shared string table, adding it on first use. A cell
    // stores this number, so strings must keep its insertion order until the table is written.
    auto shared = [&](const QString& s) {
        auto it = index.find(s);
        if (it == index.end()) {
            // The size is taken before the append, so it equals the position the text is about to
            // get: 0 for the first one.
            it = index.insert(s, int(strings.size()));
            strings.append(s);
        }
        return it.value();
    };
    const QStringList headers = {u"Anrede"_qs, u"Titel"_qs, u"Vorname"_qs, u"Nachname"_qs, u"Geburtsdatum"_qs,
                                 u"Straße"_qs, u"Hausnummer"_qs, u"PLZ"_qs, u"Ort"_qs, u"Telefon"_qs,
                                 u"Handy"_qs, u"E-Mail"_qs, u"Versicherungsart"_qs, u"Krankenkasse"_qs,
                                 u"Versichertennummer"_qs, u"Hausarzt"_qs, u"Erstbesuch"_qs, u"Besuche"_qs,
                                 u"Aktiv"_qs, u"Notizen"_qs};
    const QStringList firstNames = {u"Jürgen"_qs, u"Anna"_qs, u"Özlem"_qs, u"Lukas"_qs, u"Marie"_qs, u"Sören"_qs, u"Hannah"_qs};
    const QStringList lastNames = {u"Müller"_qs, u"Schmidt"_qs, u"Groß"_qs, u"Becker"_qs, u"Weiß"_qs, u"Krüger"_qs};
    const QStringList cities = {u"Berlin"_qs, u"München"_qs, u"Köln"_qs, u"Düsseldorf"_qs, u"Lübeck"_qs};
    QString sheet;
    sheet.reserve(kRows * kColumns * 40);
    sheet += u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
             "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"_qs;
    // Attributes need their own leading space, and values go in without XML escaping, so they must
    // not contain characters such as < or &.
    auto cell = [&sheet](int row, int column, const QString& attributes, const QString& value) {
        sheet += u"<c r=\""_qs + columnName(column) + QString::number(row) + u'"' + attributes + u"><v>"_qs + value + u"</v></c>"_qs;
    };
    sheet += u"<row r=\"1\">"_qs;
    // Reads headers by column number, so the list needs at least kColumns entries.
    for (int c = 0; c < kColumns; ++c) cell(1, c, u" t=\"s\""_qs, QString::number(shared(headers[c])));
    sheet += u"</row>"_qs;
    for (int i = 0; i < kRows; ++i) {
        // Sheet rows count from 1 and the header takes row 1, so i = 0 lands in row 2.
        const int r = i + 2;
        const QString k = QString::number(i);
        auto text = [&](int c, const QString& s) { cell(r, c, u" t=\"s\""_qs, QString::number(shared(s))); };
        sheet += u"<row r=\""_qs + QString::number(r) + u"\">"_qs;
        text(0, i % 2 ? u"Frau"_qs : u"Herr"_qs);
        // Only each ninth row has this cell. The others leave column B out entirely, so a cell's
        // column follows from its r attribute, not from its position in the row.
        if (i % 9 == 0) text(1, u"Dr."_qs);
        text(2, firstNames[i % firstNames.size()]);
        text(3, lastNames[i % lastNames.size()] + u'-' + k);
        // Style 1 makes this day serial a date. The serials run from 20000 (1954-10-03) to at most
        // 39999 (2009-07-05); i = 1 gives 20037.
        cell(r, 4, u" s=\"1\""_qs, QString::number(20000 + (i * 37) % 20000));
        text(5, u"Hauptstraße "_qs + QString::number(i % 300));
        cell(r, 6, QString(), QString::number(1 + i % 120));
        cell(r, 7, QString(), QString::number(10115 + i % 80000));
        text(8, cities[i % cities.size()]);
        text(9, u"030 "_qs + QString::number(1000000 + i));
        text(10, u"0170 "_qs + QString::number(2000000 + i));
        text(11, u"patient"_qs + k + u"@example.de"_qs);
        text(12, i % 4 ? u"gesetzlich"_qs : u"privat"_qs);
        text(13, u"AOK Nordost"_qs);
        text(14, u"A"_qs + k.rightJustified(9, u'0'));
        text(15, u"Dr. med. Hausarzt "_qs + QString::number(i % 50));
        // Style 2 is the custom date format. The fraction .5 is noon, so these serials carry a
        // time of day as well: 44000.5 is 2020-06-18 12:00.
        cell(r, 16, u" s=\"2\""_qs, QString::number(44000 + i % 1500) + u".5"_qs);
        // A whole number written with a decimal part, such as 7.0 for i = 7.
        cell(r, 17, QString(), QString::number(i % 40) + u".0"_qs);
        cell(r, 18, u" t=\"b\""_qs, i % 3 ? u"1"_qs : u"0"_qs);
        text(19, u"Knieschmerzen rechts seit "_qs + QString::number(1 + i % 12) + u" Wochen"_qs);
        sheet += u"</row>"_qs;
    }
    sheet += u"</sheetData></worksheet>"_qs;
    QString sst = u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"_qs;
    // Written in index order, because a cell with t="s" refers to an entry by its place here,
    // counted from 0.
    for (const QString& s : strings) sst += u"<si><t>"_qs + s + u"</t></si>"_qs;
    sst += u"</sst>"_qs;
    // A cell's s attribute is a position in cellXfs: 0 is the general format, 1 the built-in date
    // format 14, and 2 the format 164 declared in numFmts above it.
    const QByteArray styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"DD.MM.YYYY\"/></numFmts>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    return test::writeZip({{u"[Content_Types].xml"_qs, "<Types/>"},
                           {u"xl/workbook.xml"_qs, "<workbook/>"},
                           {u"xl/styles.xml"_qs, styles},
                           {u"xl/sharedStrings.xml"_qs, sst.toUtf8()},
                           {u"xl/worksheets/sheet1.xml"_qs, sheet.toUtf8()}});
}

// The floor: both parts decompressed and every token of them read.
qint64 unzipAndStream(const QByteArray& bytes) {
    // The 0 tells libzip not to free the buffer, so bytes stays with the caller and must outlive
    // the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, nullptr);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, nullptr);
    qint64 tokens = 0;
    for (const char* name : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        zip_stat_t st;
        zip_stat(zip, name, 0, &st);
        // Sized from the uncompressed length in the archive's directory, so one read can take the
        // whole part. The content is left uninitialised because the read fills it.
        QByteArray part(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen(zip, name, 0);
        zip_fread(file, part.data(), st.size);
        zip_fclose(file);
        QXmlStreamReader reader(part);
        while (!reader.atEnd()) {
            reader.readNext();
            ++tokens;
        }
    }
    // Closes the archive without writing anything and releases the source with it.
    zip_discard(zip);
    return tokens;
}

// Runs the import and the floor one after the other in each iteration, so that both meet similar
// machine conditions, and keeps their times apart with its own timer. The workbook is built once
// before the loop and enters neither time.
void BM_PatientImportXlsx(benchmark::State& state) {
    const QByteArray workbook = patientWorkbook();
    double parseNs = 0;
    double baselineNs = 0;
    std::size_t rows = 0;
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        const auto result = PatientImportService::parseBytes(workbook, u"patienten.xlsx"_qs);
        parseNs += double(t.nsecsElapsed());
        if (!result.table) {
            state.SkipWithError("the workbook gave no table");
            return;
        }
        rows = result.table->rows.size();
        t.restart();
        // The token count is handed to DoNotOptimize so that the compiler can't drop the streaming
        // as unused work.
        benchmark::DoNotOptimize(unzipAndStream(workbook));
        baselineNs += double(t.nsecsElapsed());
    }
    const double n = double(state.iterations());
    // Nanoseconds summed over all iterations become milliseconds per iteration: 5e8 ns over 10
    // iterations gives 50 ms.
    state.counters["parse_ms"] = parseNs / n / 1e6;
    state.counters["baseline_ms"] = baselineNs / n / 1e6;
    // Both sums cover the same iterations, so their number cancels out. A ratio of 3 means the
    // import took three times as long as unzipping and streaming alone.
    state.counters["ratio"] = parseNs / baselineNs;
    state.counters["rows"] = double(rows);
    state.counters["workbook_kb"] = double(workbook.size()) / 1024;
}
// The time the library itself reports spans import and floor together; the counters hold the
// separate figures.
BENCHMARK(BM_PatientImportXlsx)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
