// Services of the owner rule's cases: declared outside the user interface's code, as the registry's are, so
// a pointer or reference to one is no owner.
#pragma once
#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

struct ToastService : QObject {
    void logInfo(const QPointer<QObject>& where, const QString& text);
    void logWarning(const QPointer<QObject>& where, const QString& text);
    void logError(const QPointer<QObject>& where, const QString& text);
    void logErrorUnreported(const QPointer<QObject>& where, const QString& text);
    void logBlocked(const QPointer<QObject>& where, const QString& text);
};

struct PatientService {
    QCoro::Task<int> save(int row);
};

struct Lock {
    int ownPinLength() const;
    bool check(int pin) const;
};

struct Feed {
    QCoro::Task<std::vector<int>> first() const;
};

struct Registry {
    Lock lock;
    Feed devices;
    PatientService patients;
    ToastService toasts;
};
