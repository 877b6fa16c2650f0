#pragma once

#include "ui/shared/views/dialog_host.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWindow>

namespace halvex {

class ConfirmedWrites;

// Closing the window while confirmed writes run: the close waits for them. A dialog names the running
// jobs and offers to quit at once ("Trotzdem beenden") or to stay ("Nicht beenden"); when the last job
// has ended, the dialog closes and the window with it. Without a job running the window closes at once.
class QuitGuard : public QObject {
    Q_OBJECT
public:
    // `runner` none: the process-wide runner (ConfirmedWrites::shared()) as it is at each close.
    explicit QuitGuard(QWindow& window, ConfirmedWrites* runner = nullptr, DialogHost& host = DialogHost::shared());
    ~QuitGuard() override;

    bool waiting() const { return m_waiting; }

    // The dialog's message for the running jobs.
    static QString waitingText(const QStringList& jobNames);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ConfirmedWrites& runner() const;
    void waitForJobs();
    void stopWaiting();
    void quitNow();

    QPointer<QWindow> m_window;
    ConfirmedWrites* m_runner;
    DialogHost& m_host;
    DialogHost::Opened m_dialog;
    QMetaObject::Connection m_allEnded;
    bool m_waiting = false;
    bool m_quitting = false;
};

}  // namespace halvex
