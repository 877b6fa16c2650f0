#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

// The keyboard focus of one input, asked for by a view model and carried out by the view that shows
// the input: at once, 80 ms later (after a read field switched the form to edit mode) or after the
// next frame (after a picked suggestion, once the field that took the text has rebuilt).
class FocusRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by its view model.")
public:
    enum Timing { Now = 0, AfterDelay = 1, AfterFrame = 2 };
    Q_ENUM(Timing)
    static constexpr int kDelayMs = 80;

    explicit FocusRequest(QObject* parent = nullptr) : QObject(parent) {}

    void request(Timing timing = Now) {
        ++m_count;
        m_lastTiming = timing;
        Q_EMIT requested(timing);
    }
    int count() const { return m_count; }
    Timing lastTiming() const { return m_lastTiming; }

Q_SIGNALS:
    void requested(int timing);

private:
    int m_count = 0;
    Timing m_lastTiming = Now;
};

}  // namespace halvex
