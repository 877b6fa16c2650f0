#include "data/entities/row/local_row.h"

#include "core/errors.h"
#include "data/database/converters.h"

namespace halvex::db {

LocalRowWriter& LocalRowWriter::set(QStringView column, qint64 value) {
    m_row.set(column.toString(), QVariant::fromValue(value));
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, bool value) { return set(column, qint64(value ? 1 : 0)); }
LocalRowWriter& LocalRowWriter::set(QStringView column, const QString& value) {
    m_row.set(column.toString(), value);
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<qint64>& value) {
    m_row.set(column.toString(), value ? QVariant::fromValue(*value) : QVariant());
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<QString>& value) {
    m_row.set(column.toString(), value ? QVariant(*value) : QVariant());
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<bool>& value) {
    m_row.set(column.toString(), value ? QVariant::fromValue<qint64>(*value ? 1 : 0) : QVariant());
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const Timestamp& value) {
    return set(column, DateTimeConverter::encode(value));
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<Timestamp>& value) {
    m_row.set(column.toString(), DateTimeConverterNullable::encode(value));
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const QStringList& value) {
    return set(column, JsonStringListConverter::encode(value));
}

void LocalRowReader::fail(QStringView column, const QVariant& value, const char* expected) const {
    const QString got = value.isNull() ? u"NULL"_qs : QString::fromLatin1(value.typeName());
    throw TypeError(m_table.toString() + u'.' + column.toString() + u": expected "_qs + QString::fromLatin1(expected) +
                    u", got "_qs + got);
}

qint64 LocalRowReader::integer(QStringView column) const {
    const QVariant v = m_row.value(column);
    if (v.typeId() != QMetaType::LongLong) fail(column, v, "an integer");
    return v.toLongLong();
}

std::optional<qint64> LocalRowReader::optInteger(QStringView column) const {
    const QVariant v = m_row.value(column);
    if (v.isNull()) return std::nullopt;
    if (v.typeId() != QMetaType::LongLong) fail(column, v, "an integer");
    return v.toLongLong();
}

QString LocalRowReader::text(QStringView column) const {
    const QVariant v = m_row.value(column);
    if (v.typeId() != QMetaType::QString) fail(column, v, "a text");
    return v.toString();
}

std::optional<QString> LocalRowReader::optText(QStringView column) const {
    const QVariant v = m_row.value(column);
    if (v.isNull()) return std::nullopt;
    if (v.typeId() != QMetaType::QString) fail(column, v, "a text");
    return v.toString();
}

bool LocalRowReader::boolean(QStringView column) const { return integer(column) != 0; }

Timestamp LocalRowReader::dateTime(QStringView column) const { return DateTimeConverter::decode(integer(column)); }

std::optional<Timestamp> LocalRowReader::optDateTime(QStringView column) const {
    const auto ms = optInteger(column);
    if (!ms) return std::nullopt;
    return DateTimeConverter::decode(*ms);
}

QStringList LocalRowReader::textList(QStringView column) const { return JsonStringListConverter::decode(text(column)); }

}  // namespace halvex::db
