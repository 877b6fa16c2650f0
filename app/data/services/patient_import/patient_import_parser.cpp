// Reading patient lists from CSV text and XLSX workbooks. Everything here reads bytes from outside:
// every size is bounded before memory is spent on it, and a file either gives a whole table or none.
#include "data/services/patient_import/patient_import_service.h"

#include "core/debug_log.h"
#include "core/on_demand_library.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

namespace halvex {

namespace {

using Failure = PatientImportFailure;
using S = PatientImportService;

// A row keeps at most one cell beyond the column limit: only whether such a cell holds text matters
// (a header row with it has too many columns, data rows drop it), so a cell reference far to the right
// costs nothing.
constexpr qsizetype kRowCellCap = S::kMaxColumns + 1;
const QString kOverflowMarker = QStringLiteral("…");

// Collects the non-empty rows of a file within the row and cell limits.
class RowSink {
public:
    std::vector<QStringList> rows;
    std::optional<Failure> failure;

    // A row being filled.
    struct Row {
        QStringList cells;
        qint64 length = 0;  // the cells the file gave, also those beyond the cap
        bool overflowText = false;

        // Pads with empty cells up to `index` (when it lies beyond the end), then appends.
        void append(QString text, std::optional<qint64> index = std::nullopt) {
            if (index && *index > length) {
                const qsizetype stored = qsizetype(std::min<qint64>(*index, kRowCellCap));
                while (cells.size() < stored) cells.append(QString());
                length = *index;
            }
            text = text.trimmed();
            if (cells.size() < kRowCellCap) cells.append(std::move(text));
            else if (!text.isEmpty()) overflowText = true;
            ++length;
        }
        QStringList finish() && {
            if (overflowText) {
                while (cells.size() < kRowCellCap) cells.append(QString());
                if (cells.back().isEmpty()) cells.back() = kOverflowMarker;
            }
            return std::move(cells);
        }
    };

    // Rows without text between the header row and the last data row.
    int emptyRows = 0;

    // Keeps a row unless all its cells are empty; false once a limit is passed.
    bool add(QStringList cells) {
        if (failure) return false;
        if (std::all_of(cells.cbegin(), cells.cend(), [](const QString& c) { return c.isEmpty(); })) {
            if (!rows.empty()) ++m_pendingEmpty;
            return true;
        }
        emptyRows += m_pendingEmpty;
        m_pendingEmpty = 0;
        m_cells += cells.size();
        if (qsizetype(rows.size()) >= S::kMaxRows || m_cells > S::kMaxCells) {
            failure = Failure::tooLarge;
            return false;
        }
        rows.push_back(std::move(cells));
        return true;
    }

private:
    qint64 m_cells = 0;
    int m_pendingEmpty = 0;
};

// The table of the kept rows: the first is the header row.
PatientImportParseResult tableFromRows(std::vector<QStringList> rows, const QString& fileName, int emptyRows) {
    if (rows.size() < 2) return {.failure = Failure::noTable};
    QStringList headers = rows.front();
    while (!headers.isEmpty() && headers.back().isEmpty()) headers.removeLast();
    if (headers.isEmpty() || headers.size() > S::kMaxColumns) return {.failure = Failure::noTable};
    PatientImportTable table{.name = fileName, .headers = headers, .rows = {}, .emptyRows = emptyRows};
    table.rows.reserve(rows.size() - 1);
    const qsizetype width = headers.size();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        QStringList& row = rows[i];
        if (row.size() > width) row.resize(width);
        while (row.size() < width) row.append(QString());
        table.rows.push_back(std::move(row));
    }
    return {.table = std::move(table)};
}

// ---- CSV ----

QChar sniffDelimiter(QStringView text) {
    const qsizetype end = text.indexOf(u'\n');
    const QStringView first = end < 0 ? text : text.first(end);
    const qsizetype semicolons = first.count(u';');
    const qsizetype tabs = first.count(u'\t');
    const qsizetype commas = first.count(u',');
    if (semicolons >= tabs && semicolons >= commas && semicolons > 0) return u';';
    if (tabs >= commas && tabs > 0) return u'\t';
    return u',';
}

// Quotes count at the start of a field; inside a quoted field two quotes are one and delimiters and line
// ends are text; text after a closing quote and quotes elsewhere are kept as they stand, and a quote that
// never closes runs to the end of the text.
void readCsv(QString text, RowSink& sink) {
    text.replace(u"\r\n"_qs, u"\n"_qs);
    text.replace(u'\r', u'\n');
    const QChar delimiter = sniffDelimiter(text);
    RowSink::Row row;
    QString field;
    bool fieldStarted = false;  // the field has content or an opening quote
    bool inQuotes = false;
    bool rowStarted = false;
    const qsizetype n = text.size();
    const QChar* data = text.constData();
    auto endField = [&] {
        row.append(std::move(field));
        field = QString();
        fieldStarted = false;
        rowStarted = true;
    };
    auto endRow = [&] {
        endField();
        const bool kept = sink.add(std::move(row).finish());
        row = RowSink::Row();
        rowStarted = false;
        return kept;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < n && data[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        if (c == delimiter) {
            endField();
        } else if (c == u'\n') {
            if (!endRow()) return;
        } else if (c == u'"' && !fieldStarted) {
            inQuotes = true;
            fieldStarted = true;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || rowStarted) endRow();
}

// ---- XLSX ----

// libzip, opened by the first workbook.
struct Zip {
    decltype(&zip_error_init) errorInit;
    decltype(&zip_error_fini) errorFini;
    decltype(&zip_source_buffer_create) sourceBufferCreate;
    decltype(&zip_source_free) sourceFree;
    decltype(&zip_open_from_source) openFromSource;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) getNumEntries;
    decltype(&zip_get_name) getName;
    decltype(&zip_stat_init) statInit;
    decltype(&zip_stat_index) statIndex;
    decltype(&zip_fopen_index) fopenIndex;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
};

// None when the library cannot be had (reported once).
const Zip* zipLibrary() {
    static const auto z = [] {
        auto bound = bindOnDemand<Zip>(u"zip"_qs, 4, [](OnDemandLibrary& library, Zip& f) {
            library.bind(f.errorInit, "zip_error_init");
            library.bind(f.errorFini, "zip_error_fini");
            library.bind(f.sourceBufferCreate, "zip_source_buffer_create");
            library.bind(f.sourceFree, "zip_source_free");
            library.bind(f.openFromSource, "zip_open_from_source");
            library.bind(f.discard, "zip_discard");
            library.bind(f.getNumEntries, "zip_get_num_entries");
            library.bind(f.getName, "zip_get_name");
            library.bind(f.statInit, "zip_stat_init");
            library.bind(f.statIndex, "zip_stat_index");
            library.bind(f.fopenIndex, "zip_fopen_index");
            library.bind(f.fread, "zip_fread");
            library.bind(f.fclose, "zip_fclose");
        });
        if (!bound.failure.isEmpty()) debugLog(u"❌ libzip nicht ladbar: "_qs + bound.failure);
        return bound;
    }();
    return z.get();
}

// One archive opened from memory; not open when the bytes are no archive or libzip is missing.
class ZipArchive {
public:
    explicit ZipArchive(const QByteArray& bytes) : m_lib(zipLibrary()) {
        if (!m_lib) return;
        zip_error_t error;
        m_lib->errorInit(&error);
        zip_source_t* source = m_lib->sourceBufferCreate(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source) {
            m_zip = m_lib->openFromSource(source, ZIP_RDONLY, &error);
            if (!m_zip) m_lib->sourceFree(source);
        }
        m_lib->errorFini(&error);
    }
    ~ZipArchive() {
        if (m_zip) m_lib->discard(m_zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool isOpen() const { return m_zip != nullptr; }

    QHash<QString, zip_uint64_t> entries() const {
        QHash<QString, zip_uint64_t> out;
        const zip_int64_t n = m_lib->getNumEntries(m_zip, 0);
        for (zip_int64_t i = 0; i < n; ++i) {
            if (const char* name = m_lib->getName(m_zip, zip_uint64_t(i), 0)) out.insert(QString::fromUtf8(name), zip_uint64_t(i));
        }
        return out;
    }

    // The entry's bytes, counted while they are decompressed; a failure when it is broken or over a limit.
    std::optional<Failure> read(zip_uint64_t index, QByteArray& out) const {
        zip_stat_t st;
        m_lib->statInit(&st);
        if (m_lib->statIndex(m_zip, index, 0, &st) != 0) return Failure::unreadable;
        const qint64 compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(std::min<zip_uint64_t>(st.comp_size, zip_uint64_t(S::kMaxEntryBytes))) : 0;
        const qint64 limit = std::min(S::kMaxEntryBytes, std::max(S::kRatioFreeBytes, compressed * S::kMaxCompressionRatio));
        zip_file_t* file = m_lib->fopenIndex(m_zip, index, 0);
        if (!file) return Failure::unreadable;
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(file, m_lib->fclose);
        out.clear();
        // The declared size only as a hint for the first allocation.
        if (st.valid & ZIP_STAT_SIZE) out.reserve(qsizetype(std::min<zip_uint64_t>(st.size, zip_uint64_t(limit))));
        constexpr qsizetype kChunk = 64 * 1024;
        for (;;) {
            const qsizetype at = out.size();
            // One byte more than the limit allows shows that the entry is over it.
            const qint64 room = limit + 1 - at;
            const qsizetype want = qsizetype(std::min<qint64>(kChunk, room));
            out.resize(at + want);
            const zip_int64_t got = m_lib->fread(file, out.data() + at, zip_uint64_t(want));
            if (got < 0) return Failure::unreadable;
            out.resize(at + qsizetype(got));
            if (out.size() > limit) return Failure::tooLarge;
            if (got == 0) break;
        }
        return std::nullopt;
    }

private:
    const Zip* m_lib;
    zip_t* m_zip = nullptr;
};

// Whether the bytes can go to the XML reader as they are: valid UTF-8 that declares no other encoding.
// Anything else is decoded as UTF-8 with replacement characters first.
bool isPlainUtf8Xml(const QByteArray& bytes) {
    if (!bytes.isValidUtf8()) return false;
    QByteArrayView head = QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 256));
    if (head.startsWith("\xEF\xBB\xBF")) head = head.sliced(3);
    if (!head.startsWith("<?xml")) return true;
    const qsizetype end = head.indexOf("?>");
    const QByteArray declaration = (end < 0 ? head : head.first(end)).toByteArray().toLower();
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0) return true;
    const QByteArray rest = declaration.mid(at);
    return rest.contains("\"utf-8\"") || rest.contains("'utf-8'") || rest.contains("\"utf8\"") || rest.contains("'utf8'");
}

// Streams one part; refuses a document type declaration (no entity is ever expanded) and nesting
// beyond the depth limit, so a part either is read whole or gives a failure.
class XmlPart {
public:
    explicit XmlPart(const QByteArray& bytes) {
        if (isPlainUtf8Xml(bytes)) reader.addData(bytes);
        else reader.addData(QString::fromUtf8(bytes));
    }

    // The next token, or false at the end or on a failure.
    bool next() {
        if (reader.atEnd()) return false;
        const auto token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            m_refused = true;
            return false;
        case QXmlStreamReader::StartElement:
            if (++depth > S::kMaxXmlDepth) {
                m_refused = true;
                return false;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Invalid:
            return false;
        default:
            break;
        }
        return true;
    }
    bool isStart(QStringView name) const { return reader.isStartElement() && reader.name() == name; }
    bool isEnd() const { return reader.isEndElement(); }
    // The text of the current element with its children's, the reader then at its end.
    QString elementText() {
        QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        --depth;
        return text;
    }
    bool failed() const { return m_refused || reader.hasError(); }

    QXmlStreamReader reader;
    int depth = 0;

private:
    bool m_refused = false;
};

std::vector<QString> parseSharedStrings(const QByteArray& bytes, std::optional<Failure>& failure) {
    std::vector<QString> strings;
    XmlPart xml(bytes);
    int siDepth = -1;
    QString current;
    while (xml.next()) {
        if (siDepth < 0) {
            if (xml.isStart(u"si")) {
                siDepth = xml.depth;
                current.clear();
            }
        } else if (xml.isStart(u"t")) {
            current += xml.elementText();
        } else if (xml.isEnd() && xml.depth < siDepth) {
            strings.push_back(current);
            siDepth = -1;
            if (qint64(strings.size()) > S::kMaxCells) {
                failure = Failure::tooLarge;
                return {};
            }
        }
    }
    if (xml.failed()) {
        failure = Failure::unreadable;
        return {};
    }
    return strings;
}

std::optional<int> intAttribute(const QXmlStreamAttributes& attributes, QLatin1String name) {
    bool ok = false;
    const int v = attributes.value(name).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

bool isDateFormatCode(QString code) {
    static const QRegularExpression brackets(u"\\[[^\\]]*\\]"_qs);
    code = code.toLower().remove(brackets);
    const bool dateLetter = code.contains(u'd') || code.contains(u'm') || code.contains(u'y');
    return dateLetter && !code.contains(u'#') && !code.contains(u"0."_qs);
}

std::vector<bool> parseDateStyles(const QByteArray& bytes, std::optional<Failure>& failure) {
    std::set<int> customDateFormats;
    std::vector<int> xfFormats;
    bool cellXfsSeen = false;
    int cellXfsDepth = -1;
    XmlPart xml(bytes);
    while (xml.next()) {
        if (xml.isStart(u"numFmt")) {
            const auto attributes = xml.reader.attributes();
            if (const auto id = intAttribute(attributes, QLatin1String("numFmtId")); id && isDateFormatCode(attributes.value(QLatin1String("formatCode")).toString()))
                customDateFormats.insert(*id);
        } else if (!cellXfsSeen && xml.isStart(u"cellXfs")) {
            cellXfsSeen = true;
            cellXfsDepth = xml.depth;
        } else if (cellXfsDepth >= 0 && xml.depth == cellXfsDepth + 1 && xml.isStart(u"xf")) {
            xfFormats.push_back(intAttribute(xml.reader.attributes(), QLatin1String("numFmtId")).value_or(0));
            if (qint64(xfFormats.size()) > S::kMaxCells) {
                failure = Failure::tooLarge;
                return {};
            }
        } else if (cellXfsDepth >= 0 && xml.isEnd() && xml.depth < cellXfsDepth) {
            cellXfsDepth = -1;
        }
    }
    if (xml.failed()) {
        failure = Failure::unreadable;
        return {};
    }
    std::vector<bool> dateStyles;
    dateStyles.reserve(xfFormats.size());
    for (const int id : xfFormats)
        dateStyles.push_back(id == 14 || id == 15 || id == 16 || id == 17 || id == 22 || customDateFormats.count(id) > 0);
    return dateStyles;
}

// The last serial day with a four-digit year (31 December 9999).
constexpr double kMaxSerialDay = 2958465;

std::optional<double> parseNumber(QStringView text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

struct CellContext {
    const std::vector<QString>& sharedStrings;
    const std::vector<bool>& dateStyles;
};

enum class CellType { other, inlineString, sharedString, boolean, text };

CellType cellTypeOf(QStringView t) {
    if (t == u"inlineStr") return CellType::inlineString;
    if (t == u"s") return CellType::sharedString;
    if (t == u"b") return CellType::boolean;
    if (t == u"str" || t == u"e") return CellType::text;
    return CellType::other;
}

// Whether the cell's style attribute names a date style.
bool isDateStyled(QStringView style, const CellContext& context) {
    if (style.isEmpty()) return false;
    bool ok = false;
    const qint64 s = style.trimmed().toLongLong(&ok);
    return ok && s >= 0 && s < qint64(context.dateStyles.size()) && context.dateStyles[std::size_t(s)];
}

QString cellValue(CellType type, bool dateStyled, const QString& v, const CellContext& context) {
    switch (type) {
    case CellType::sharedString: {
        bool ok = false;
        const qint64 index = QStringView(v).trimmed().toLongLong(&ok);
        return ok && index >= 0 && index < qint64(context.sharedStrings.size()) ? context.sharedStrings[std::size_t(index)] : QString();
    }
    case CellType::boolean:
        return v == u"1" ? u"ja"_qs : u"nein"_qs;
    case CellType::text:
    case CellType::inlineString:
        return v;
    case CellType::other:
        break;
    }
    const auto number = parseNumber(v);
    if (!number) return v;
    // Beyond the last four-digit year a serial is read as a plain number.
    if (dateStyled && *number > 0 && *number < kMaxSerialDay + 1)
        return PatientImportService::excelSerialToDate(*number).toString(u"yyyy-MM-dd"_qs);
    if (*number == std::floor(*number)) return *number == 0 ? u"0"_qs : QString::number(*number, 'f', 0);
    return v;
}

// The rows of a sheet: every "row" element (at any depth) in document order with its direct "c" cells.
void readSheet(const QByteArray& bytes, const CellContext& context, RowSink& sink, std::optional<Failure>& failure) {
    XmlPart xml(bytes);
    struct OpenRow {
        int depth;
        std::size_t slot;
        RowSink::Row row;
    };
    std::vector<OpenRow> open;
    // Rows in the order they start; a row nested in another (not written by any spreadsheet program)
    // keeps its place behind the outer one.
    std::vector<std::optional<QStringList>> pendingRows;
    auto flush = [&] {
        while (!pendingRows.empty() && pendingRows.front() && open.empty()) {
            if (!sink.add(std::move(*pendingRows.front()))) return false;
            pendingRows.erase(pendingRows.begin());
        }
        return true;
    };
    while (xml.next()) {
        if (xml.reader.isStartElement()) {
            if (xml.reader.name() == u"row") {
                open.push_back(OpenRow{xml.depth, pendingRows.size(), {}});
                pendingRows.emplace_back();
                continue;
            }
            if (open.empty() || xml.depth != open.back().depth + 1 || xml.reader.name() != u"c") continue;
            const QXmlStreamAttributes attributes = xml.reader.attributes();
            const CellType type = cellTypeOf(attributes.value(QLatin1String("t")));
            const bool dateStyled = isDateStyled(attributes.value(QLatin1String("s")), context);
            const std::optional<qint64> column = PatientImportService::columnIndexFromRef(attributes.value(QLatin1String("r")));
            const bool inlineString = type == CellType::inlineString;
            const int cellDepth = xml.depth;
            int isDepth = -1;
            std::optional<QString> v;
            QString inlineText;
            while (xml.next() && xml.depth >= cellDepth) {
                if (!xml.reader.isStartElement()) {
                    if (xml.isEnd() && isDepth >= 0 && xml.depth < isDepth) isDepth = -1;
                    continue;
                }
                if (inlineString) {
                    if (isDepth < 0 && xml.depth == cellDepth + 1 && xml.reader.name() == u"is") isDepth = xml.depth;
                    else if (isDepth >= 0 && xml.reader.name() == u"t") inlineText += xml.elementText();
                } else if (!v && xml.depth == cellDepth + 1 && xml.reader.name() == u"v") {
                    v = xml.elementText();
                }
            }
            if (xml.failed()) break;
            QString text = inlineString ? inlineText : cellValue(type, dateStyled, v.value_or(QString()), context);
            open.back().row.append(std::move(text), column);
        } else if (xml.isEnd() && !open.empty() && xml.depth < open.back().depth) {
            OpenRow finished = std::move(open.back());
            open.pop_back();
            QStringList cells = std::move(finished.row).finish();
            pendingRows[finished.slot] = std::move(cells);
            if (!flush()) return;
            if (qsizetype(pendingRows.size()) > S::kMaxRows) {
                failure = Failure::tooLarge;
                return;
            }
        }
    }
    if (xml.failed() || !open.empty()) failure = Failure::unreadable;
}

PatientImportParseResult readXlsx(const QByteArray& bytes, const QString& fileName) {
    const ZipArchive archive(bytes);
    if (!archive.isOpen()) return {.failure = Failure::unreadable};
    const auto entries = archive.entries();
    QStringList candidates;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.key().startsWith(u"xl/worksheets/sheet"_qs) && it.key().endsWith(u".xml"_qs)) candidates.append(it.key());
    }
    if (candidates.isEmpty()) return {.failure = Failure::unreadable};
    std::sort(candidates.begin(), candidates.end());
    const QString sheetName = entries.contains(u"xl/worksheets/sheet1.xml"_qs) ? u"xl/worksheets/sheet1.xml"_qs : candidates.front();

    std::optional<Failure> failure;
    std::vector<QString> sharedStrings;
    std::vector<bool> dateStyles;
    QByteArray part;
    if (const auto it = entries.constFind(u"xl/sharedStrings.xml"_qs); it != entries.cend()) {
        if ((failure = archive.read(it.value(), part))) return {.failure = failure};
        sharedStrings = parseSharedStrings(part, failure);
        if (failure) return {.failure = failure};
    }
    if (const auto it = entries.constFind(u"xl/styles.xml"_qs); it != entries.cend()) {
        if ((failure = archive.read(it.value(), part))) return {.failure = failure};
        dateStyles = parseDateStyles(part, failure);
        if (failure) return {.failure = failure};
    }
    if ((failure = archive.read(entries.value(sheetName), part))) return {.failure = failure};
    RowSink sink;
    readSheet(part, CellContext{sharedStrings, dateStyles}, sink, failure);
    if (sink.failure) return {.failure = sink.failure};
    if (failure) return {.failure = failure};
    return tableFromRows(std::move(sink.rows), fileName, sink.emptyRows);
}

}  // namespace

QString patientImportFailureText(PatientImportFailure failure) {
    switch (failure) {
    case PatientImportFailure::unreadable:
        return u"Die Datei kann nicht als Tabelle gelesen werden."_qs;
    case PatientImportFailure::tooLarge:
        return u"Die Datei ist zu groß für den Import."_qs;
    case PatientImportFailure::noTable:
        break;
    }
    return u"Die Datei enthält keine verwendbare Tabelle."_qs;
}

PatientImportParseResult PatientImportService::parseBytes(const QByteArray& bytes, const QString& fileName) {
    if (bytes.size() > kMaxFileBytes) return {.failure = Failure::tooLarge};
    if (fileName.toLower().endsWith(u".xlsx"_qs)) return readXlsx(bytes, fileName);
    RowSink sink;
    readCsv(decodeText(bytes), sink);
    if (sink.failure) return {.failure = sink.failure};
    return tableFromRows(std::move(sink.rows), fileName, sink.emptyRows);
}

QString PatientImportService::decodeText(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.size() >= 3 && view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    if (view.isValidUtf8()) return QString::fromUtf8(view);
    return QString::fromLatin1(view);
}

std::optional<qint64> PatientImportService::columnIndexFromRef(QStringView ref) {
    // Saturates far beyond any real column; rows keep no cells that far out anyway.
    constexpr qint64 kSaturated = qint64(1) << 40;
    qint64 number = 0;
    qsizetype letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.unicode();
        int value = 0;
        if (u >= u'A' && u <= u'Z') value = u - u'A' + 1;
        else if (u >= u'a' && u <= u'z') value = u - u'a' + 1;
        else break;
        number = std::min(kSaturated, number * 26 + value);
        ++letters;
    }
    if (letters == 0) return std::nullopt;
    return number - 1;
}

QDate PatientImportService::excelSerialToDate(double serial) {
    if (!std::isfinite(serial) || std::abs(serial) > 1e9) return QDate();
    return QDate(1899, 12, 30).addDays(qint64(std::floor(serial)));
}

}  // namespace halvex
