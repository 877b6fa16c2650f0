#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace halvex {

class TherapistDetailViewModel;

// A palette index as the colour section and the picker show it: {index, name, colorText, color}; an index
// outside 0 to 9 shows the colour of its remainder modulo 10 ("Farbe 13" for 12).
QVariantMap therapistPaletteEntry(qint64 index);

// QML singleton TherapistPalette: the palette as the colour section and the picker show it.
class TherapistPalette : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QVariantMap entry(int index) const { return therapistPaletteEntry(index); }
    // The indexes the picker offers: all but Petrol and Teal.
    Q_INVOKABLE QVariantList pickerIndexes() const;
    // The index of a colour of the palette; -1 for any other colour.
    Q_INVOKABLE int indexOf(const QColor& color) const;
    // "#rrggbb" in lower case, as the avatar generator takes a colour.
    Q_INVOKABLE QString generatorColorText(const QColor& color) const;
};

// What the header and the sections of the therapist page draw, from the view model's state and rights:
// header {name, person, imageUrl, borderColor, pills, pillTooltip}, color, admin, feedUrl, showFeed,
// gender, genders, roles, physio, sport, serviceBlocks, workingWeekdays, firstNameSuggestions and the flags
// editMode, assignmentEditMode, saving, isAdmin, canManage, canEditImage, canSeePersonal, requestOnly,
// canModerate, rosterMode, showWeekends, isTestPractice.
QVariantMap therapistSectionValues(const TherapistDetailViewModel& vm);

}  // namespace halvex
