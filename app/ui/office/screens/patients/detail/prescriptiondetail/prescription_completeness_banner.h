#pragma once

#include "data/services/prescriptions/prescription_completeness.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace halvex {

// ---- What the completeness card shows

// One checked field of the card: the check's result, its chip's icon and label, and the name of the
// input that takes the focus after a jump (empty when the field has none).
struct CompletenessEntry {
    PrescriptionRequiredField field;
    bool filled = false;
    int icon = 0;
    QString label;
    QString focusTarget;
};

int requiredFieldIcon(PrescriptionRequiredField field);
// The view model's focus request that a jump to the field moves to; empty for none.
QString requiredFieldFocusTarget(PrescriptionRequiredField field);
QString requiredFieldChipTooltip(PrescriptionRequiredField field);

struct CompletenessSummary {
    std::vector<CompletenessEntry> entries;  // every checked field in check order
    std::vector<CompletenessEntry> missing;  // the unfilled ones in order
    bool complete() const { return missing.empty(); }
    // 1 when complete, else the filled share.
    double ringValue() const;
    // The share as a whole percentage with "%" ("92%").
    QString percentText() const;
    // "Manuell vervollständigen" is offered outside edit mode unless the scan alone is missing.
    bool offersManualCompletion(bool editing) const;
};
CompletenessSummary completenessSummary(const PrescriptionCompletenessInput& input);

// ---- When the card is shown, fades and collapses

// Runs the card's deferred work: once after the current frame, and a cancellable timer. The default runs
// on the Qt event loop; tests step it by hand.
class BannerScheduler {
public:
    virtual ~BannerScheduler() = default;
    virtual void afterFrame(std::function<void()> callback) = 0;
    // Starts a single-shot timer; the id cancels it.
    virtual int start(int ms, std::function<void()> callback) = 0;
    virtual void cancel(int id) = 0;
    static std::unique_ptr<BannerScheduler> eventLoop();
};

// The fade state of the completeness card. A prescription that was complete from the start never shows
// it; once it was incomplete, becoming complete shows the green card, which waits 2 s after edit mode
// ends, fades out and collapses. Becoming incomplete in any state shows the red card again.
class CompletenessBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasBeenIncomplete READ hasBeenIncomplete NOTIFY changed)
    Q_PROPERTY(bool completeShown READ completeShown NOTIFY changed)
    Q_PROPERTY(bool fadeScheduled READ fadeScheduled NOTIFY changed)
    Q_PROPERTY(bool fadingOut READ fadingOut NOTIFY changed)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY changed)
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
public:
    static constexpr int kWaitMs = 2000;

    explicit CompletenessBannerState(QObject* parent = nullptr);
    CompletenessBannerState(std::unique_ptr<BannerScheduler> scheduler, QObject* parent = nullptr);
    ~CompletenessBannerState() override;

    // Every build of the card: the checks' result and the form's edit mode.
    Q_INVOKABLE void evaluate(bool complete, bool editing);
    // The card's fade-out animation ended.
    Q_INVOKABLE void fadeFinished();

    bool hasBeenIncomplete() const { return m_hasBeenIncomplete; }
    bool completeShown() const { return m_completeShown; }
    bool fadeScheduled() const { return m_fadeScheduled; }
    bool fadingOut() const { return m_fadingOut; }
    bool collapsed() const { return m_collapsed; }
    bool timerRunning() const { return m_timer != 0; }
    // "neverIncomplete", "incomplete", "completeEditing", "waiting", "fading" or "collapsed".
    QString phase() const;

Q_SIGNALS:
    void changed();

private:
    void cancelTimer();

    std::unique_ptr<BannerScheduler> m_scheduler;
    bool m_hasBeenIncomplete = false, m_completeShown = false, m_fadeScheduled = false, m_fadingOut = false,
         m_collapsed = false;
    bool m_complete = false;
    int m_timer = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
