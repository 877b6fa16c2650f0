/*
 * Builds a ZIP archive from name and byte pairs entirely in a growable libzip buffer, then copies
 * the finished buffer out as one byte array. Each entry chooses between libzip's default
 * compression and plain storing. The caller sees no partial archive when adding or closing fails,
 * because those paths return an empty array.
 */
#pragma once

// Writes ZIP archives in memory with libzip (hand-built workbooks for tests, benchmarks and seeds).
#include <QByteArray>
#include <QString>

#include <zip.h>

#include <utility>
#include <vector>

namespace halvex::test {

struct ZipEntry {
    QString name;
    QByteArray bytes;
    bool stored = false;  // without compression
};

// The archive's bytes; empty when libzip fails.
inline QByteArray writeZip(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer) return {};
    zip_t* zip = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!zip) {
        zip_source_free(buffer);
        return {};
    }
    // Closing or discarding the archive drops one reference to the buffer; this extra one keeps it
    // readable afterwards and is released by our own zip_source_free.
    zip_source_keep(buffer);
    // libzip reads the entries' bytes only when the archive is closed.
    std::vector<QByteArray> kept;
    kept.reserve(entries.size());
    for (const ZipEntry& e : entries) {
        kept.push_back(e.bytes);
        zip_source_t* data = zip_source_buffer(zip, kept.back().constData(), zip_uint64_t(kept.back().size()), 0);
        const zip_int64_t index = data ? zip_file_add(zip, e.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes ownership of the source only on success, so a failed add must
            // free it here.
            if (data) zip_source_free(data);
            zip_discard(zip);
            zip_source_free(buffer);
            return {};
        }
        if (e.stored) zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(zip);
        zip_source_free(buffer);
        return {};
    }
    QByteArray out;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        out.resize(qsizetype(st.size));
        const zip_int64_t got = zip_source_read(buffer, out.data(), st.size);
        out.resize(got < 0 ? 0 : qsizetype(got));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

}  // namespace halvex::test
