#pragma once

#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace halvex {

// One button of the bottom bar: its action name ("edit", "save", "absence", "assignments"), label and icon;
// none has an empty action.
struct TherapistPageAction {
    QString action;
    QString label;
    int icon = 0;
    bool none() const { return action.isEmpty(); }
    friend bool operator==(const TherapistPageAction&, const TherapistPageAction&) = default;
};

// The bar of the shown tab: the primary action on the right and the cancel button on its left.
struct TherapistPageBar {
    TherapistPageAction primary;
    TherapistPageAction cancel;
    friend bool operator==(const TherapistPageBar&, const TherapistPageBar&) = default;
};
TherapistPageBar therapistPageBar(const TherapistDetailViewModel& vm, int shownTab);

// The QML side of the therapist page: builds the view model from the route's arguments, turns its state
// into the plain values the frame and the sections draw, and runs the frame's actions. The sections call
// the view model's operations themselves.
class TherapistDetailPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TherapistDetailViewModel* viewModel READ viewModel NOTIFY openedChanged)
    Q_PROPERTY(bool opened READ opened NOTIFY openedChanged)
    // The frame, header and section values; see page() in the source.
    Q_PROPERTY(QVariantMap page READ page NOTIFY changed)
public:
    explicit TherapistDetailPage(QObject* parent = nullptr);
    ~TherapistDetailPage() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(std::unique_ptr<TherapistDetailViewModel> vm);
    TherapistDetailViewModel* viewModel() const { return m_vm.get(); }
    bool opened() const { return bool(m_vm); }
    QVariantMap page() const { return m_page; }

    // ---- Build and lifecycle
    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void firstFrameDrawn();
    Q_INVOKABLE void dispose();
    Q_INVOKABLE void setActiveTab(int index);

    // ---- The frame's actions
    // "edit", "save" (the view validated the form), "absence" (the view opens the dialog) or
    // "assignments".
    Q_INVOKABLE void trigger(const QString& action);
    // Esc: false when the page is to close; true when it stays (the edit was left, or the discard question
    // is asked through discardRequested).
    Q_INVOKABLE bool escapePressed();
    // The cancel button: leaves edit mode, or asks the discard question first.
    Q_INVOKABLE void cancelPressed();
    Q_INVOKABLE void confirmDiscard();

    // ---- Sections
    // {years, subtitle, tiles, rows, listSubtitle} of the absences tab for a year. The section reads it
    // again on every `changed`, which a change of any selectable year's values also sends.
    Q_INVOKABLE QVariantMap absenceSection(int year) const;
    // The link of the calendar feed on the clipboard, with the toast "Link kopiert.".
    Q_INVOKABLE void copyFeedLink();

Q_SIGNALS:
    void changed();
    void openedChanged();
    // The discard question is to be asked; confirmDiscard() when it is answered with "Verwerfen".
    void discardRequested();

private:
    void refresh();

    std::unique_ptr<TherapistDetailViewModel> m_vm;
    QPointer<QObject> m_context;
    QVariantMap m_page;
    // Opened without a therapist: Esc closes the page even after the new one was saved.
    bool m_openedForCreation = false;
};

}  // namespace halvex
