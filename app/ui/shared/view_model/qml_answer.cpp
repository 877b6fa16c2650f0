/*
 * Awaits the stored task and passes its result to a QML function, logging a failed task instead of
 * calling back.
 */
#include "ui/shared/view_model/qml_answer.h"

#include "core/debug_log.h"

#include <QJSEngine>
#include <QPointer>

namespace halvex {

void QmlAnswer::then(const QJSValue& callback) {
    if (!callback.isCallable()) {
        debugLog(u"❌ QmlAnswer.then needs a function"_qs);
        return;
    }
    // The engine that holds this answer is the one that asked.
    [](std::shared_ptr<QCoro::Task<QVariant>> task, QJSValue callback,
       QPointer<QJSEngine> engine) -> QCoro::Task<void> {
        // Task, callback and engine are parameters because a coroutine copies those into its
        // frame; captures would end with the temporary lambda, before a suspended task resumes.
        QVariant result;
        try {
            result = co_await *task;
        } catch (const std::exception& e) {
            debugLog(u"❌ A task for QML failed: "_qs + QString::fromUtf8(e.what()));
            co_return;
        }
        if (!engine || !callback.isCallable()) co_return;
        callback.call({engine->toScriptValue(result)});
    }(m_task, callback, QPointer<QJSEngine>(qjsEngine(this)));
}

}  // namespace halvex
