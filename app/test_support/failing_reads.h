#pragma once

// Reads of a real cache made to fail: a row whose column holds a value its reader cannot take, and the
// check that a feed over it shows its error toast once per failure.
#include "core/stream.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"

#include <gtest/gtest.h>

namespace halvex::test {

// One row of a table spoiled and mended in place; each step announces the table, so that the observing
// queries over it run again.
class UnreadableRow {
public:
    UnreadableRow(DatabaseFixture& db, QString table, qint64 id, QString column)
        : m_db(db), m_table(std::move(table)), m_id(id), m_column(std::move(column)) {
        const auto rows =
            m_db.sql(u"SELECT "_qs + m_column + u" AS v FROM "_qs + m_table + u" WHERE id = ?1"_qs, db::sqlArgs(m_id));
        if (rows.empty()) throw std::logic_error("UnreadableRow: no such row");
        m_saved = rows.front().value(u"v");
    }

    // A blob: no reader of a text, a number or a time takes it.
    void spoil() { set(QVariant(QByteArray("\xff\x00", 2))); }
    void mend() { set(m_saved); }
    // The table announced again with its rows unchanged.
    void announce() const { m_db.db->core()->announce(m_table); }
    const QString& table() const { return m_table; }

private:
    void set(const QVariant& value) {
        m_db.sql(u"UPDATE "_qs + m_table + u" SET "_qs + m_column + u" = ?1 WHERE id = ?2"_qs, {value, QVariant(m_id)});
        announce();
    }

    DatabaseFixture& m_db;
    QString m_table;
    qint64 m_id;
    QString m_column;
    QVariant m_saved;
};

// Counts the values of a stream.
template <typename T>
struct ValueCount {
    int values = 0;
    Subscription sub;
    explicit ValueCount(const Stream<T>& s) : sub(s.listen([this](const T&) { ++values; })) {}
};

// Checks a feed whose failure shows `toast`: the spoiled row shows it once, however often the table is read
// again; a read that succeeds again and a new failure show it a second time. `feed` is the stream the view
// model listens to, or one over the same rows. The row is mended at the end.
template <typename T>
void expectToastOncePerFailure(UnreadableRow& row, const Stream<T>& feed, const RecordingToasts& toasts,
                               const QString& toast) {
    SCOPED_TRACE(row.table().toStdString() + ": " + toast.toStdString());
    const auto shown = [&] { return int(toasts.of(u"error"_qs).count(toast)); };
    const int before = shown();
    ValueCount<T> reads(feed);
    ASSERT_TRUE(spinUntil([&] { return reads.values > 0; }));
    // The value may be one replayed from before the row was last mended (another feed over the row waited
    // for its own read then): a read after a new announcement ends any failure the feed still holds.
    const int replayed = reads.values;
    row.announce();
    ASSERT_TRUE(spinUntil([&] { return reads.values > replayed; }));

    row.spoil();
    ASSERT_TRUE(spinUntil([&] { return shown() == before + 1; }));
    row.announce();
    row.announce();
    spinFor(200);
    EXPECT_EQ(shown(), before + 1);

    const int failedReads = reads.values;
    row.mend();
    ASSERT_TRUE(spinUntil([&] { return reads.values > failedReads; }));
    row.spoil();
    EXPECT_TRUE(spinUntil([&] { return shown() == before + 2; }));
    const int failedAgain = reads.values;
    row.mend();
    ASSERT_TRUE(spinUntil([&] { return reads.values > failedAgain; }));
}

}  // namespace halvex::test
