#pragma once

// Reads DATEV booking batches back in tests.
#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace halvex::test {

// One field of a read-back line: its text and whether it stood between quotes.
struct Field {
    QString text;
    bool quoted = false;
    friend bool operator==(const Field&, const Field&) = default;
};
using Line = std::vector<Field>;

// Reads a DATEV file: Latin-1 bytes, CR LF between lines, ";" between fields, quoted text fields with
// doubled quotes inside. A line break inside quotes, a lone CR or LF, or a stray quote fails the test.
inline std::vector<Line> parseDatev(const QByteArray& bytes) {
    std::vector<Line> lines(1);
    Field field;
    bool inQuotes = false;
    bool afterQuote = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        const QChar ch = QChar(uchar(c));
        if (inQuotes) {
            if (c == '"') {
                if (i + 1 < bytes.size() && bytes[i + 1] == '"') {
                    field.text += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                    afterQuote = true;
                }
            } else {
                EXPECT_NE(c, '\r') << "line break inside a quoted field";
                EXPECT_NE(c, '\n') << "line break inside a quoted field";
                field.text += ch;
            }
            continue;
        }
        if (c == ';') {
            lines.back().push_back(field);
            field = {};
            afterQuote = false;
        } else if (c == '\r') {
            EXPECT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "CR without LF at " << i;
            ++i;
            lines.back().push_back(field);
            field = {};
            afterQuote = false;
            lines.emplace_back();
        } else if (c == '"') {
            EXPECT_TRUE(field.text.isEmpty() && !field.quoted) << "quote inside an unquoted field at " << i;
            field.quoted = true;
            inQuotes = true;
        } else {
            EXPECT_NE(c, '\n') << "LF without CR at " << i;
            EXPECT_FALSE(afterQuote) << "text after a closing quote at " << i;
            field.text += ch;
        }
    }
    EXPECT_FALSE(inQuotes) << "unterminated quoted field";
    lines.back().push_back(field);
    return lines;
}

// "120,00" in cents; a test failure for anything but digits, a comma and two digits.
inline qint64 centsOf(const Field& f) {
    const QStringList parts = f.text.split(u',');
    EXPECT_FALSE(f.quoted);
    EXPECT_EQ(parts.size(), 2) << f.text.toStdString();
    if (parts.size() != 2) return -1;
    EXPECT_EQ(parts[1].size(), 2) << f.text.toStdString();
    bool ok1 = false, ok2 = false;
    const qint64 euros = parts[0].toLongLong(&ok1);
    const qint64 cents = parts[1].toLongLong(&ok2);
    EXPECT_TRUE(ok1 && ok2 && !parts[0].startsWith(u'-')) << f.text.toStdString();
    return euros * 100 + cents;
}

}  // namespace halvex::test
