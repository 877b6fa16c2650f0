#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <memory>
#include <utility>

namespace halvex {

// The result of a C++ coroutine for QML: `answer.then(fn)` calls fn with the result once the task
// finished, unless the engine that asked went in the meantime (a view torn down with its window, a
// test's end); then the result is dropped. QmlAnswer* would call into the gone engine.
// Handed to QML without a parent, the engine owns it.
class QmlAnswer : public QObject {
    Q_OBJECT

public:
    static QmlAnswer* of(QCoro::Task<QVariant>&& task) { return new QmlAnswer(std::move(task)); }
    template <typename T>
    static QmlAnswer* of(QCoro::Task<T>&& task) {
        return of(std::move(task).then([](T&& result) -> QVariant { return QVariant::fromValue(std::move(result)); }));
    }
    static QmlAnswer* of(QCoro::Task<void>&& task) {
        return of(std::move(task).then([]() -> QVariant { return {}; }));
    }

    Q_INVOKABLE void then(const QJSValue& callback);

private:
    explicit QmlAnswer(QCoro::Task<QVariant>&& task)
        : m_task(std::make_shared<QCoro::Task<QVariant>>(std::move(task))) {}

    std::shared_ptr<QCoro::Task<QVariant>> m_task;
};

}  // namespace halvex
