/*
 * Filters the window's Close event and swallows it while the runner still counts running jobs. The
 * first swallowed close starts a single wait, which the runner's allEnded or the dialog's answer
 * ends. Both ways of quitting meet in quitNow(), which closes the window again with m_quitting
 * set, so that the filter lets this close through. Declining only resets the wait, and a later
 * close starts a new one.
 */
#include "ui/shared/main/quit_guard.h"

#include "core/confirmed_writes.h"
#include "core/debug_log.h"

#include <QEvent>

namespace halvex {

QuitGuard::QuitGuard(QWindow& window, ConfirmedWrites* runner, DialogHost& host)
    : QObject(&window), m_window(&window), m_runner(runner), m_host(host) {
    window.installEventFilter(this);
}

QuitGuard::~QuitGuard() {
    // As the window's child the guard can be deleted by the window's own destructor; the QPointer
    // is null by then.
    if (m_window) m_window->removeEventFilter(this);
}

ConfirmedWrites& QuitGuard::runner() const { return m_runner ? *m_runner : ConfirmedWrites::shared(); }

QString QuitGuard::waitingText(const QStringList& jobNames) {
    return u"Noch nicht abgeschlossen: "_qs + jobNames.join(u", "_qs) +
           u". halvex wird beendet, sobald alles gespeichert ist. Wird jetzt beendet, bleibt der Rest ungespeichert."_qs;
}

bool QuitGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || event->type() != QEvent::Close || m_quitting) return false;
    if (runner().runningCount() == 0) return false;
    // The window stays until the jobs have ended or the person quits anyway.
    event->ignore();
    if (!m_waiting) waitForJobs();
    return true;
}

void QuitGuard::waitForJobs() {
    m_waiting = true;
    // Read once: with two jobs running, the message keeps naming both after the first has ended.
    const QStringList names = runner().runningNames();
    debugLog(u"⏳ Beenden wartet auf: "_qs + names.join(u", "_qs));
    // Kept so that stopWaiting() can cut it: after "Nicht beenden" the jobs' end must not close
    // the window.
    m_allEnded = connect(&runner(), &ConfirmedWrites::allEnded, this, [this] {
        debugLog(u"✅ Alle Vorgänge abgeschlossen — halvex wird beendet."_qs);
        quitNow();
    });
    m_dialog = m_host.open(u"DialogAlert"_qs,
                           QVariantMap{{u"title"_qs, u"Bitte warten"_qs},
                                       {u"message"_qs, waitingText(names)},
                                       {u"confirmLabel"_qs, u"Trotzdem beenden"_qs},
                                       {u"confirmIcon"_qs, 0xE9BA},
                                       {u"cancelLabel"_qs, u"Nicht beenden"_qs},
                                       {u"destructive"_qs, true}},
                           DialogOptions{.barrierDismissible = false});
    // Without a view to ask in the close only waits.
    if (!m_dialog.handle) return;
    connect(m_dialog.handle, &DialogHandle::finished, this, [this](const QVariant& result, bool hasResult) {
        // quitNow() closes the dialog itself; a finished signal from that is no answer.
        if (m_quitting) return;
        if (hasResult && result.toBool()) {
            debugLog(u"⚠️ Beendet, während noch gespeichert wurde: "_qs + runner().runningNames().join(u", "_qs));
            quitNow();
            return;
        }
        debugLog(u"↩️ Beenden abgebrochen."_qs);
        stopWaiting();
    });
}

void QuitGuard::stopWaiting() {
    disconnect(m_allEnded);
    m_waiting = false;
    m_dialog = {};
}

void QuitGuard::quitNow() {
    m_quitting = true;
    // Copied first, because stopWaiting() clears m_dialog.
    const DialogHost::Opened dialog = m_dialog;
    stopWaiting();
    if (dialog.view) m_host.closeDialogOf(dialog.view);
    if (m_window) m_window->close();
}

}  // namespace halvex
