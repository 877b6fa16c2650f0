/*
 * Feeds byte arrays and file names to PatientImportService::parseBytes and checks the resulting
 * table or failure reason. Successful inputs go through parsed() and refused ones through
 * failureOf(), while a few checks call parseBytes or its static helpers directly. The CSV tests
 * write their input as literals or loops. The XLSX tests assemble sheet XML, wrap it with
 * writeZip() and pass the archive bytes on, apart from one workbook that is loaded from the Qt
 * resources. The tests share constant style and string tables but no mutable state, so they can
 * run in any order.
 */
#include "data/services/patient_import/patient_import_service.h"

#include "test_support/zip_writer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using Table = std::vector<QStringList>;

// Uses EXPECT rather than ASSERT because a fatal gtest assertion cannot be used in a function that
// returns a value. After a failure the caller gets a default-constructed table, so its own
// comparisons run on without reading an empty optional. The default name selects the text reader.
PatientImportTable parsed(const QByteArray& bytes, const QString& name = u"liste.csv"_qs) {
    const auto result = PatientImportService::parseBytes(bytes, name);
    EXPECT_TRUE(result.table) << result.failureText().toStdString();
    EXPECT_FALSE(result.failure);
    return result.table.value_or(PatientImportTable{});
}

// The two has_value() flags must differ: a result carries either a table or a failure, not both
// and not neither. An input that parses after all returns nullopt here, which compares unequal to
// the failure the caller expects.
std::optional<PatientImportFailure> failureOf(const QByteArray& bytes, const QString& name) {
    const auto result = PatientImportService::parseBytes(bytes, name);
    EXPECT_NE(result.table.has_value(), result.failure.has_value());
    return result.failure;
}

// ---- CSV ----

TEST(PatientImportCsvTest, ByteOrderMarkAndLatin1Fallback) {
    // A hex escape in C++ swallows as many hex digits as follow it. Here V, r and l end the
    // escapes, but the Latin-1 literal below has to be split before its "e", which would otherwise
    // become part of the byte value.
    const auto bom = parsed("\xEF\xBB\xBFVorname;Nachname\nJ\xC3\xBCrgen;M\xC3\xBCller\n");
    // The exact comparison also proves that the mark is removed; left in place it would become an
    // invisible first character of "Vorname" and break matching by header name.
    EXPECT_EQ(bom.headers, (QStringList{u"Vorname"_qs, u"Nachname"_qs}));
    EXPECT_EQ(bom.rows, (Table{{u"Jürgen"_qs, u"Müller"_qs}}));
    // Windows-1252 / Latin-1 bytes are no valid UTF-8: the umlauts survive as Latin-1.
    const auto latin = parsed("Stra\xDF" "e;Ort\nM\xFChlenweg 3;K\xF6ln\n");
    EXPECT_EQ(latin.headers, (QStringList{u"Straße"_qs, u"Ort"_qs}));
    EXPECT_EQ(latin.rows, (Table{{u"Mühlenweg 3"_qs, u"Köln"_qs}}));
    // Two of the three mark bytes are neither a mark nor valid UTF-8, so the Latin-1 fallback maps
    // them one to one: EF to ï and BB to ».
    EXPECT_EQ(PatientImportService::decodeText("\xEF\xBB"), u"ï»"_qs);  // too short for a mark
}

TEST(PatientImportCsvTest, DelimiterIsChosenOnTheFirstLine) {
    struct Case {
        const char* text;
        QStringList headers;
    };
    // The first two cases pin the ties: with equal counts a semicolon beats a comma, and a tab
    // beats a comma. The losing character then stays inside the cell, as in "b,c" and "a,b".
    const std::vector<Case> cases = {
        {"a;b,c\n1;2,3\n", {u"a"_qs, u"b,c"_qs}},           // one semicolon, one comma: semicolon
        {"a,b\tc\n1,2\t3\n", {u"a,b"_qs, u"c"_qs}},          // one comma, one tab: tab
        {"a,b,c\n1,2,3\n", {u"a"_qs, u"b"_qs, u"c"_qs}},
        {"Name\nAnna;Berta\n", {u"Name"_qs}},                // none: comma, one column
        {"a,b\nx;y;z\n", {u"a"_qs, u"b"_qs}},                // later lines do not count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parsed(c.text).headers, c.headers);
    }
    // The header line holds no delimiter, so the comma is used and the semicolon in the data line
    // is ordinary text. Choosing again per line would split this cell in two.
    EXPECT_EQ(parsed("Name\nAnna;Berta\n").rows, (Table{{u"Anna;Berta"_qs}}));
}

TEST(PatientImportCsvTest, QuotedFieldsHoldDelimitersQuotesAndLineEnds) {
    // The first data row covers valid quoting: a delimiter inside quotes, a line end inside quotes
    // that is normalized from CR LF to LF, and doubled quotes that become single ones. In the
    // second row, text after a closing quote is appended, so "ab"c gives abc, and a quote in the
    // middle of an unquoted field is literal. The open last field also takes in the final line
    // end, which trimming removes again.
    const auto t = parsed("Name;Notiz;Ort\r\n\"M\xC3\xBCller; Anna\";\"erste Zeile\r\nzweite \"\"Zeile\"\"\";Bonn\r\n"
                          "\"ab\"c;d\"e;\"offen\n");
    EXPECT_EQ(t.rows, (Table{{u"Müller; Anna"_qs, u"erste Zeile\nzweite \"Zeile\""_qs, u"Bonn"_qs},
                             // Malformed quoting is kept as text; a quote that never closes runs to the end.
                             {u"abc"_qs, u"d\"e"_qs, u"offen"_qs}}));
}

TEST(PatientImportCsvTest, LineEndsAreLfCrLfOrCr) {
    const Table rows = {{u"1"_qs, u"2"_qs}, {u"3"_qs, u"4"_qs}};
    // The first text has no final line end and must still yield its last row; in the others the
    // final one must not add a row. The last text mixes the three styles, so the style may not be
    // fixed by the first line end found.
    for (const char* text : {"a,b\n1,2\n3,4", "a,b\r\n1,2\r\n3,4\r\n", "a,b\r1,2\r3,4\r", "a,b\r\n1,2\r3,4\n"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parsed(text).rows, rows);
    }
}

TEST(PatientImportCsvTest, RowsAreTrimmedPaddedCutAndEmptyOnesDropped) {
    // The header line splits into four fields, and its two empty ones at the end are dropped,
    // leaving two columns. Bernd's row has five fields and is cut to those two. A row of blanks
    // such as "   ;  " counts as empty because cells are trimmed before the check.
    const auto t = parsed(" Vorname ; Nachname ;;\n;;\n  Anna ;\n Bernd;Bauer;x;y;z\n   ;  \n42;0007\n", u"Liste.CSV"_qs);
    EXPECT_EQ(t.name, u"Liste.CSV"_qs);
    EXPECT_EQ(t.headers, (QStringList{u"Vorname"_qs, u"Nachname"_qs}));
    // Fields stay text: no number conversion.
    EXPECT_EQ(t.rows, (Table{{u"Anna"_qs, u""_qs}, {u"Bernd"_qs, u"Bauer"_qs}, {u"42"_qs, u"0007"_qs}}));
    // The dropped rows between the header and the last data row are counted; trailing ones are not.
    EXPECT_EQ(t.emptyRows, 2);
    EXPECT_EQ(parsed("Vorname;Nachname\nAnna;Berg\n;\n\n").emptyRows, 0);
}

TEST(PatientImportCsvTest, FilesWithoutAUsableTable) {
    QByteArray wide;
    // The loop runs from h0 to h100, which makes 101 names. The comma after the last one adds one
    // more empty field, which does not count as a header.
    for (int i = 0; i <= 100; ++i) wide += "h" + QByteArray::number(i) + ",";
    wide += "\n1\n";
    struct Case {
        QByteArray bytes;
        const char* why;
    };
    // A usable table needs a header row and at least one data row after empty rows are removed. In
    // the fourth case ";;" is dropped, so "Anna;Bauer" becomes the header and no data is left.
    const std::vector<Case> cases = {
        {"", "empty"},
        {"Vorname;Nachname\n", "only a header row"},
        {"\n\n,,\nVorname\n  \n", "one non-empty row"},
        {";;\nAnna;Bauer\n", "empty rows are dropped, the header row is the first kept"},
        {wide, "101 headers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(failureOf(c.bytes, u"a.csv"_qs), PatientImportFailure::noTable);
    }
    // 100 headers are allowed, and a cell far beyond the last header is cut.
    QByteArray hundred;
    for (int i = 0; i < 100; ++i) hundred += "h" + QByteArray::number(i) + ",";
    // The x sits in cell 501. It makes the row non-empty before the cut to 100 columns, so the row
    // is kept although its remaining cells are blank. Testing for emptiness after the cut would
    // drop it and leave no table.
    hundred += "\n" + QByteArray(500, ',') + "x\n";
    const auto t = parsed(hundred);
    EXPECT_EQ(t.headers.size(), 100);
    EXPECT_EQ(t.rows.size(), 1u);
    EXPECT_EQ(t.rows[0], QStringList(100, QString()));
    EXPECT_EQ(PatientImportService::parseBytes(";;\nAnna;Bauer\n", u"a.csv"_qs).failureText(),
              u"Die Datei enthält keine verwendbare Tabelle."_qs);
}

TEST(PatientImportCsvTest, LimitsOnFileSizeRowsAndCells) {
    // The content is a run of one letter, which is neither an archive nor a table with data.
    // Getting tooLarge for both names therefore shows that the size is checked before the content
    // is read.
    const QByteArray big(PatientImportService::kMaxFileBytes + 1, 'a');
    for (const QString& name : {u"a.csv"_qs, u"a.xlsx"_qs}) EXPECT_EQ(failureOf(big, name), PatientImportFailure::tooLarge);
    QByteArray rows = "Nr\n";
    // Starting at 1 adds kMaxRows - 1 data rows, which together with the header is exactly
    // kMaxRows. The header thus counts toward the limit, and the single row appended afterwards
    // goes over it.
    for (int i = 1; i < PatientImportService::kMaxRows; ++i) rows += "1\n";
    EXPECT_TRUE(PatientImportService::parseBytes(rows, u"a.csv"_qs).table);
    rows += "1\n";
    EXPECT_EQ(failureOf(rows, u"a.csv"_qs), PatientImportFailure::tooLarge);
    EXPECT_EQ(PatientImportService::parseBytes(rows, u"a.csv"_qs).failureText(), u"Die Datei ist zu groß für den Import."_qs);
    // Rows of 101 cells pass the cell limit, also when most of them are cut later.
    QByteArray cells = "a\n";
    const QByteArray line = QByteArray(100, ',') + "x\n";
    // Counting n up to and including the limit ensures that the total exceeds it. With a limit of
    // 1000, n would run from 0 to 909 in ten steps and give 1010 cells.
    for (qint64 n = 0; n <= PatientImportService::kMaxCells; n += 101) cells += line;
    EXPECT_EQ(failureOf(cells, u"a.csv"_qs), PatientImportFailure::tooLarge);
}

// ---- XLSX ----

QByteArray xml(const QString& body) { return (u"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"_qs + body).toUtf8(); }

// Takes row elements as raw markup, so a test can leave out references, use bad values or nest
// foreign elements.
QByteArray sheetXml(const QString& rows) {
    return xml(u"<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"_qs + rows +
               u"</sheetData></worksheet>"_qs);
}

// A cell's s attribute is a zero-based index into cellXfs, not a format id: s=1 is built-in date
// format 14, s=2 is DD.MM.YYYY, s=3 the currency format, s=4 built-in format 2 and s=5 [Red]0.00.
// The d in [Red] must not be taken for a day code, so bracketed parts need skipping. Format 167
// belongs to a differential style that no cell index reaches. Reordering the xf elements changes
// the meaning of the sheets below.
const QByteArray kStyles = xml(
    u"<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"DD.MM.YYYY\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"[$-407]#,##0.00 [$€-407]\"/><numFmt numFmtId=\"166\" formatCode=\"[Red]0.00\"/></numFmts>"
    "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/>"
    "<xf numFmtId=\"2\"/><xf numFmtId=\"166\"/></cellXfs>"
    "<dxfs><dxf><numFmt numFmtId=\"167\" formatCode=\"mmm yy\"/></dxf></dxfs></styleSheet>"_qs);

// Cells refer to these entries by position, from 0 for Vorname to 4 for Müller. Entry 2 is split
// into two formatted runs that must be joined to Geburtsdatum, and entry 3 has preserved blanks
// that the parser still trims.
const QByteArray kSharedStrings = xml(
    u"<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"5\" uniqueCount=\"5\">"
    "<si><t>Vorname</t></si><si><t>Nachname</t></si><si><r><t>Geburts</t></r><r><rPr><b/></rPr><t>datum</t></r></si>"
    "<si><t xml:space=\"preserve\"> Jürgen </t></si><si><t>Müller</t></si></sst>"_qs);

// Places the sheet where the parser looks first and appends optional entries such as styles. The
// content types and workbook entries are bare stubs that list no sheets, so tests using this
// helper rely on entry names to find the sheet.
QByteArray workbook(const QByteArray& sheet, std::vector<ZipEntry> more = {}) {
    std::vector<ZipEntry> entries = {{u"[Content_Types].xml"_qs, xml(u"<Types/>"_qs)},
                                     {u"xl/workbook.xml"_qs, xml(u"<workbook/>"_qs)},
                                     {u"xl/worksheets/sheet1.xml"_qs, sheet}};
    for (auto& e : more) entries.push_back(std::move(e));
    const QByteArray zip = writeZip(entries);
    EXPECT_FALSE(zip.isEmpty());
    return zip;
}

TEST(PatientImportXlsxTest, HandBuiltWorkbookWithSharedAndInlineStringsDatesAndNumbers) {
    // Row 1 mixes shared, inline and plain string cells; D1 joins a direct text with a run to
    // "Privat". The later rows vary value and style: 12.0 loses its decimal, 1.5E3 is written out
    // as 1500, booleans become ja or nein, and an error cell keeps its text. Rows 4 and 5 leave
    // out cells, which must come back as empty columns.
    const QByteArray sheet = sheetXml(
        u"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>2</v></c>"
        "<c r=\"D1\" t=\"inlineStr\"><is><t>Pri</t><r><t>vat</t></r></is></c><c r=\"E1\" t=\"str\"><v>Besuche</v></c>"
        "<c r=\"F1\" t=\"inlineStr\"><is><t>Notiz</t></is></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>3</v></c><c r=\"B2\" t=\"s\"><v>4</v></c><c r=\"C2\" s=\"1\"><v>45292</v></c>"
        "<c r=\"D2\" t=\"b\"><v>1</v></c><c r=\"E2\"><v>12.0</v></c><c r=\"F2\" t=\"e\"><v>#DIV/0!</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>99</v></c><c r=\"B3\" t=\"s\"><v>x</v></c><c r=\"C3\" s=\"2\"><v>45292.75</v></c>"
        "<c r=\"D3\" t=\"b\"><v>0</v></c><c r=\"E3\"><v>12.5</v></c><c r=\"F3\"><v>1.5E3</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>0</v></c><c r=\"C4\" s=\"1\"><v>0</v></c><c r=\"D4\" s=\"3\"><v>45292</v></c>"
        "<c r=\"E4\" s=\"4\"><v>61</v></c><c r=\"F4\" s=\"5\"><v>1</v></c></row>"
        "<row r=\"5\"><c r=\"C5\" s=\"1\"><v>1</v></c><c r=\"D5\" s=\"2\"><v>61</v></c><c r=\"E5\" s=\"9\"><v>45292</v></c>"
        "<c r=\"F5\" s=\"1\"><v>Text</v></c></row>"_qs);
    const auto t = parsed(workbook(sheet, {{u"xl/sharedStrings.xml"_qs, kSharedStrings}, {u"xl/styles.xml"_qs, kStyles}}),
                          u"Patienten.XLSX"_qs);
    EXPECT_EQ(t.name, u"Patienten.XLSX"_qs);
    EXPECT_EQ(t.headers, (QStringList{u"Vorname"_qs, u"Nachname"_qs, u"Geburtsdatum"_qs, u"Privat"_qs, u"Besuche"_qs, u"Notiz"_qs}));
    EXPECT_EQ(t.rows, (Table{
                          {u"Jürgen"_qs, u"Müller"_qs, u"2024-01-01"_qs, u"ja"_qs, u"12"_qs, u"#DIV/0!"_qs},
                          // Invalid shared-string indexes give empty cells; the time of day is dropped.
                          {u""_qs, u""_qs, u"2024-01-01"_qs, u"nein"_qs, u"12.5"_qs, u"1500"_qs},
                          // 0 in a date style stays 0; currency and [Red]0.00 formats are no dates.
                          {u"Vorname"_qs, u""_qs, u"0"_qs, u"45292"_qs, u"61"_qs, u"1"_qs},
                          // Serial 1 and 61; a style index beyond the styles; text in a date style.
                          {u""_qs, u""_qs, u"1899-12-31"_qs, u"1900-03-01"_qs, u"45292"_qs, u"Text"_qs},
                      }));
}

TEST(PatientImportXlsxTest, SparseCellsAndColumnReferences) {
    // In the third row the first cell has no reference and lands in column A, C9 skips column B,
    // and A9 points behind the current end, so it goes to column D. The result is 1, empty, 3, 4.
    const QByteArray sheet = sheetXml(
        u"<row><c r=\"A1\" t=\"inlineStr\"><is><t>A</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>B</t></is></c>"
        "<c r=\"C1\" t=\"inlineStr\"><is><t>C</t></is></c><c r=\"D1\" t=\"inlineStr\"><is><t>D</t></is></c></row>"
        "<row r=\"7\"><c r=\"B7\" t=\"str\"><v>b</v></c><c r=\"D7\" t=\"str\"><v>d</v></c></row>"
        // Without a reference a cell is appended; a reference before the end appends too.
        "<row><c t=\"str\"><v>1</v></c><c r=\"C9\" t=\"str\"><v>3</v></c><c r=\"A9\" t=\"str\"><v>4</v></c></row>"
        // A cell far to the right is beyond the headers.
        "<row><c r=\"XFD10\" t=\"str\"><v>weit</v></c><c r=\"A10\" t=\"str\"><v>nah</v></c></row>"_qs);
    // In the last row "weit" lands at index 16383 and "nah" is appended behind it instead of going
    // back to column A. Both are cut at the four headers, yet the row stays because it held text
    // before the cut.
    EXPECT_EQ(parsed(workbook(sheet), u"a.xlsx"_qs).rows,
              (Table{{u""_qs, u"b"_qs, u""_qs, u"d"_qs}, {u"1"_qs, u""_qs, u"3"_qs, u"4"_qs}, {u""_qs, u""_qs, u""_qs, u""_qs}}));

    struct Ref {
        const char16_t* ref;
        std::optional<qint64> index;
    };
    // Letters are base-26 digits with A as 1, and the result is lowered by one to start at zero.
    // AA is 26 + 1 - 1 = 26, and XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16383. Lower case is accepted,
    // and a reference that does not begin with a letter has no index.
    for (const Ref& r : {Ref{u"A1", 0}, Ref{u"Z3", 25}, Ref{u"AA7", 26}, Ref{u"az", 51}, Ref{u"XFD1048576", 16383},
                         Ref{u"1A", std::nullopt}, Ref{u"", std::nullopt}}) {
        EXPECT_EQ(PatientImportService::columnIndexFromRef(r.ref), r.index) << QString::fromUtf16(r.ref).toStdString();
    }
    // Serials count days from 1899-12-30, which gives the usual dates from serial 61 on.
    // Spreadsheets count a 29 February 1900 that never existed, so for serial 1 they show a date
    // one day later than this function.
    EXPECT_EQ(PatientImportService::excelSerialToDate(1), QDate(1899, 12, 31));
    // The fraction is the time of day and is cut off, not rounded; rounding 61.99 would give 2
    // March.
    EXPECT_EQ(PatientImportService::excelSerialToDate(61.99), QDate(1900, 3, 1));
}

TEST(PatientImportXlsxTest, TheSheetIsSheet1ElseTheFirstByName) {
    // Each sheet carries its own word in the single data row, so the parsed row tells which entry
    // was read.
    auto named = [](const char* text) {
        return sheetXml(u"<row><c t=\"str\"><v>Kopf</v></c></row><row><c t=\"str\"><v>"_qs + QString::fromUtf8(text) + u"</v></c></row>"_qs);
    };
    // sheet2 is stored first, so picking the first entry in archive order would return "zwei".
    const QByteArray withSheet1 = writeZip({{u"xl/worksheets/sheet2.xml"_qs, named("zwei")},
                                            {u"xl/worksheets/sheet1.xml"_qs, named("eins")}});
    EXPECT_EQ(parsed(withSheet1, u"a.xlsx"_qs).rows, (Table{{u"eins"_qs}}));
    // Names are compared as text, not by number: sheet10 comes before sheet3 because 1 sorts
    // before 3. The relationship entry must be excluded, since its underscore sorts before the s
    // of the sheets and it would otherwise win.
    const QByteArray without = writeZip({{u"xl/worksheets/sheet3.xml"_qs, named("drei")},
                                         {u"xl/worksheets/sheet10.xml"_qs, named("zehn")},
                                         {u"xl/worksheets/_rels/sheet2.xml.rels"_qs, named("rels")}});
    EXPECT_EQ(parsed(without, u"a.xlsx"_qs).rows, (Table{{u"zehn"_qs}}));
    // The name decides: a workbook named ".xls" is read as text, a CSV named ".xlsx" is no archive.
    EXPECT_EQ(failureOf("Vorname;Nachname\nAnna;Bauer\n", u"liste.xlsx"_qs), PatientImportFailure::unreadable);
    EXPECT_EQ(parsed("Vorname;Nachname\nAnna;Bauer\n", u"liste.xls"_qs).rows, (Table{{u"Anna"_qs, u"Bauer"_qs}}));
}

TEST(PatientImportXlsxTest, WorkbookWrittenBySpreadsheetWriter) {
    QFile file(u":/testdata/data/services/patient_import/testdata/patienten_openpyxl.xlsx"_qs);
    // ASSERT ends the test here, because without the file the comparisons below would just report
    // follow-up errors.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto t = parsed(file.readAll(), u"patienten_openpyxl.xlsx"_qs);
    EXPECT_EQ(t.headers, (QStringList{u"Anrede"_qs, u"Vorname"_qs, u"Nachname"_qs, u"Geburtsdatum"_qs, u"Straße"_qs, u"PLZ"_qs,
                                      u"Ort"_qs, u"Telefon"_qs, u"E-Mail"_qs, u"Privat"_qs, u"Besuche"_qs, u"Gewicht"_qs}));
    // Rows are padded to the twelve headers, so the nearly empty last row still has a cell per
    // column. Dates come out in ISO form, and the telephone number keeps its leading zero.
    EXPECT_EQ(t.rows, (Table{
                          {u"Frau"_qs, u"Jürgen"_qs, u"Müller"_qs, u"1984-03-07"_qs, u"Hauptstraße 5"_qs, u"10115"_qs, u"Berlin"_qs,
                           u"030 1234567"_qs, u"j.mueller@example.de"_qs, u"ja"_qs, u"12"_qs, u"71.5"_qs},
                          {u"Herr"_qs, u"Özlem"_qs, u"Groß"_qs, u"1990-12-31"_qs, u"Lindenweg 2a"_qs, u"80331"_qs, u"München"_qs,
                           u""_qs, u""_qs, u"nein"_qs, u"3"_qs, u""_qs},
                          {u""_qs, u"Anna"_qs, u""_qs, u"2024-01-01"_qs, u""_qs, u""_qs, u"Köln"_qs, u""_qs, u""_qs, u""_qs, u""_qs, u""_qs},
                      }));
}

TEST(PatientImportXlsxTest, BrokenWorkbooksGiveNoTableAndAReason) {
    const QByteArray good = sheetXml(u"<row><c t=\"str\"><v>Kopf</v></c></row><row><c t=\"str\"><v>Zeile</v></c></row>"_qs);
    QByteArray truncated = workbook(good);
    // The end record of a ZIP archive without a comment takes 22 bytes, so removing 30 also cuts
    // into the central directory before it.
    truncated.chop(30);
    // The entry is stored uncompressed so that "Zeile" can be found literally in the archive
    // bytes. Overwriting one letter leaves the XML well-formed, and just the checksum can reveal
    // the change.
    QByteArray corrupted = writeZip({{u"xl/worksheets/sheet1.xml"_qs, good, true}});
    corrupted[corrupted.indexOf("Zeile")] = 'X';  // the checksum no longer matches
    struct Case {
        QByteArray bytes;
        PatientImportFailure failure;
        const char* why;
    };
    // The expected reasons separate two situations: unreadable means the archive or one of its XML
    // entries could not be read through, while noTable means reading succeeded but there was no
    // header with a data row. Broken side entries count as unreadable even when the sheet is
    // intact and uses none of them.
    const std::vector<Case> cases = {
        {"PK\x03\x04 kein Archiv", PatientImportFailure::unreadable, "no archive"},
        {truncated, PatientImportFailure::unreadable, "truncated archive"},
        {corrupted, PatientImportFailure::unreadable, "checksum mismatch"},
        {writeZip({{u"xl/workbook.xml"_qs, good}}), PatientImportFailure::unreadable, "no worksheet"},
        // A sheet cut off in the middle gives no table rather than its first rows.
        {workbook(good.left(good.indexOf("<row><c t=\"str\"><v>Zeile"))), PatientImportFailure::unreadable, "sheet not well-formed"},
        {workbook(good, {{u"xl/sharedStrings.xml"_qs, "<sst><si><t>a</t></si"}}), PatientImportFailure::unreadable,
         "shared strings not well-formed"},
        {workbook(good, {{u"xl/styles.xml"_qs, "<styleSheet><cellXfs>"}}), PatientImportFailure::unreadable, "styles not well-formed"},
        {workbook(sheetXml(u"<row><c t=\"str\"><v>Kopf</v></c></row>"_qs)), PatientImportFailure::noTable, "only a header row"},
        {workbook(sheetXml(QString())), PatientImportFailure::noTable, "empty sheet"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(failureOf(c.bytes, u"a.xlsx"_qs), c.failure);
    }
    EXPECT_EQ(PatientImportService::parseBytes("kein Archiv", u"a.xlsx"_qs).failureText(),
              u"Die Datei kann nicht als Tabelle gelesen werden."_qs);
    // Missing shared strings and styles only lose their texts and dates.
    EXPECT_EQ(parsed(workbook(sheetXml(u"<row><c t=\"s\"><v>0</v></c><c t=\"str\"><v>K</v></c></row>"
                                       "<row><c s=\"1\"><v>45292</v></c><c t=\"str\"><v>Z</v></c></row>"_qs)),
                     u"a.xlsx"_qs)
                  .rows,
              (Table{{u"45292"_qs, u"Z"_qs}}));
}

TEST(PatientImportXlsxTest, DocumentTypeDeclarationsAreRefused) {
    const QString doctype = u"<!DOCTYPE worksheet [<!ENTITY a \"Anna\">]>"_qs;
    // The entity is declared properly and would expand to a valid header and data row, so the
    // refusal comes from the declaration, not from a syntax error or an empty table.
    const QByteArray sheet =
        xml(doctype + u"<worksheet><sheetData><row><c t=\"str\"><v>&a;</v></c></row><row><c t=\"str\"><v>&a;</v></c></row></sheetData></worksheet>"_qs);
    EXPECT_EQ(failureOf(workbook(sheet), u"a.xlsx"_qs), PatientImportFailure::unreadable);
    // This sheet has no declaration of its own, so the failures below can come just from the side
    // entry added to the workbook.
    const QByteArray good = sheetXml(u"<row><c t=\"s\"><v>0</v></c></row><row><c t=\"str\"><v>x</v></c></row>"_qs);
    EXPECT_EQ(failureOf(workbook(good, {{u"xl/sharedStrings.xml"_qs, xml(doctype + u"<sst><si><t>&a;</t></si></sst>"_qs)}}), u"a.xlsx"_qs),
              PatientImportFailure::unreadable);
    // The style sheet does not use the entity; the declaration alone is enough to refuse the
    // workbook.
    EXPECT_EQ(failureOf(workbook(good, {{u"xl/styles.xml"_qs, xml(doctype + u"<styleSheet/>"_qs)}}), u"a.xlsx"_qs),
              PatientImportFailure::unreadable);
    // Deep nesting is refused too.
    const QString deep = QString(u"<x>"_qs).repeated(PatientImportService::kMaxXmlDepth) + QString(u"</x>"_qs).repeated(PatientImportService::kMaxXmlDepth);
    // The worksheet and sheetData elements add two levels to kMaxXmlDepth, which puts the
    // innermost element over the limit. The XML is well-formed and has no rows, so without the
    // depth check the result would be noTable.
    EXPECT_EQ(failureOf(workbook(sheetXml(deep)), u"a.xlsx"_qs), PatientImportFailure::unreadable);
}

TEST(PatientImportXlsxTest, EntrySizesAreCountedWhileReading) {
    // Builds a header and n data rows, each followed by pad spaces. The padding lies between row
    // elements, so it enlarges the entry without changing a cell. With n equal to kMaxRows the
    // header takes the sheet one row over the limit.
    auto rowsOf = [](int n, int pad) {
        QString rows = u"<row><c t=\"str\"><v>Kopf</v></c></row>"_qs;
        const QString padding(pad, u' ');
        for (int i = 0; i < n; ++i) rows += u"<row><c t=\"str\"><v>"_qs + QString::number(i) + u"</v></c></row>"_qs + padding;
        return rows;
    };
    // Whitespace compresses beyond the ratio limit once the entry is past its first megabyte.
    const QByteArray bomb = sheetXml(rowsOf(3, 1024 * 1024));
    // Three paddings of 1 MiB shrink to almost nothing when compressed. The entry has just four
    // rows, so the size check is what refuses it, not the row limit.
    EXPECT_EQ(failureOf(workbook(bomb), u"a.xlsx"_qs), PatientImportFailure::tooLarge);
    // Stored without compression, the same entry is within the limits.
    EXPECT_EQ(parsed(writeZip({{u"xl/worksheets/sheet1.xml"_qs, bomb, true}}), u"a.xlsx"_qs).rows.size(), 3u);
    // Over the row limit.
    EXPECT_EQ(failureOf(workbook(sheetXml(rowsOf(PatientImportService::kMaxRows, 0))), u"a.xlsx"_qs), PatientImportFailure::tooLarge);
}

}  // namespace
}  // namespace halvex
