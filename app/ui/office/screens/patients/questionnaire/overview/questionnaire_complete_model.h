#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace halvex {

// The completion page's model: counts the page into questionnaire mode while it lives, so that
// "Gerät entsperren" locks onto the questionnaire lock, then closes the page.
class QuestionnaireCompleteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool formal READ formal CONSTANT)
    Q_PROPERTY(QString handBackText READ handBackText CONSTANT)
public:
    struct Dependencies {
        std::function<void(bool)> setQuestionnaireMode;
        std::function<void()> lock;
        std::function<bool()> formal;
    };
    static Dependencies registryDependencies();

    explicit QuestionnaireCompleteModel(QObject* parent = nullptr);
    QuestionnaireCompleteModel(Dependencies deps, QObject* parent = nullptr);
    ~QuestionnaireCompleteModel() override;

    bool formal() const { return m_formal; }
    QString handBackText() const;

    // "Gerät entsperren": locks (the mode still on), then asks the page to close.
    Q_INVOKABLE void unlockDevice();
    Q_INVOKABLE void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void closeRequested();

private:
    Dependencies m_deps;
    bool m_formal = false;
    bool m_disposed = false;
    bool m_locked = false;
};

}  // namespace halvex
