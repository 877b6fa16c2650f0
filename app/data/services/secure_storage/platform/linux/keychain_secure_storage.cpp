/*
 * Runs one QtKeychain job per call and suspends the coroutine until the job has finished. The
 * job's error then decides the outcome: a missing entry is none for read and already done for
 * remove, and other errors are thrown as SecureStorageError with the job's text.
 */
#include "data/services/secure_storage/platform/linux/keychain_secure_storage.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

namespace halvex {

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key) {
    QKeychain::ReadPasswordJob job(m_service);
    // The job lives in the coroutine frame, so it must not delete itself; its error and text are
    // also read after it has finished.
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job.error() != QKeychain::NoError) throw SecureStorageError(job.errorString().toStdString());
    co_return job.textData();
}

QCoro::Task<void> KeychainSecureStorage::write(QString key, QString value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(value);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError) throw SecureStorageError(job.errorString().toStdString());
}

QCoro::Task<void> KeychainSecureStorage::remove(QString key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setAutoDelete(false);
    job.setKey(key);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw SecureStorageError(job.errorString().toStdString());
}

}  // namespace halvex
