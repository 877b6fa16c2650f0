#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/enums/staff_enums.h"
#include "data/entities/row/copy_arg.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace halvex {

// The therapist palette and its darker accent companions, as ARGB, indexed by `Therapist::color`.
inline constexpr std::array<quint32, 10> kTherapistPalette{0xFF4FA571, 0xFF007283, 0xFF007AA4, 0xFF577DBA, 0xFF967CBE,
                                                           0xFFC97A83, 0xFFE0A23C, 0xFFE07A5E, 0xFF5D6BC0, 0xFF9B5B8F};
inline constexpr std::array<quint32, 10> kTherapistAccentPalette{0xFF40845A, 0xFF005B69, 0xFF006283, 0xFF466495,
                                                                 0xFF786398, 0xFFB64C58, 0xFFB8822C, 0xFFBA5C43,
                                                                 0xFF4A55A0, 0xFF7D4673};
// The entries of a stored colour index in the two palettes; an index outside 0 to 9 takes the entry of
// its non-negative remainder modulo 10 (13 and -7 show as 3).
QColor therapistPaletteColor(qint64 index);
QColor therapistDarkColor(qint64 index);

// One therapist of the practice.
struct Therapist {
    friend bool operator==(const Therapist&, const Therapist&) = default;
    std::optional<qint64> id;
    QString firstName;
    QString lastName;
    qint64 color = 0;  // index into kTherapistPalette
    std::optional<QString> imageUrl;
    std::optional<QString> phoneNumber;
    std::optional<QString> email;
    std::optional<qint64> vacationDays;
    std::optional<QString> unlockPinHash;
    std::optional<QString> unlockPinSalt;
    std::optional<Timestamp> unlockPinUpdatedAt;
    qint64 officeId = 0;
    std::optional<Timestamp> createdAt;
    std::optional<QString> roles;            // stored TherapistRole texts joined by ","
    std::optional<QString> serviceBlockIds;  // ascending distinct ids joined by ","
    std::optional<QString> schedulingMode;
    std::optional<QString> gender;  // GenderType member name
    std::optional<QString> calendarFeedToken;
    std::optional<qint64> rotationWeeks;          // 1 to 3; absent counts as 1
    std::optional<Timestamp> rotationAnchorDate;  // midnight of a day of rotation week 0
    bool active = true;
    bool deleted = false;

    // Backend row; throws TypeError for a value of the wrong kind and FormatError for a damaged
    // cipher text.
    static Therapist fromJson(const Json& row);
    // All 18 keys with last name, e-mail and phone number enciphered; no PIN data, no created_at.
    Json toJson() const;

    // The master data a copy may change. First and last name: none keeps the value. The other
    // fields: left out keeps, none clears.
    struct Changes {
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        CopyArg<QString> phoneNumber;
        CopyArg<QString> email;
        CopyArg<qint64> vacationDays;
        CopyArg<QString> unlockPinHash;
        CopyArg<QString> unlockPinSalt;
        CopyArg<Timestamp> unlockPinUpdatedAt;
        CopyArg<QString> roles;
        CopyArg<QString> serviceBlockIds;
        CopyArg<QString> gender;
    };
    Therapist copyWith(const Changes& changes) const;

    // The palette colour of `color` (therapistPaletteColor), as ARGB.
    quint32 getColor() const;
    // The dark palette colour of the same index (therapistDarkColor), as ARGB.
    quint32 accentColor() const;

    // Roles read from `roles`, unknown pieces dropped.
    std::vector<TherapistRole> roleList() const;
    bool isPhysiotherapist() const;
    bool isHeilpraktiker() const;
    bool isSportTherapist() const;
    bool hasPhysioTreatments() const { return isPhysiotherapist() || isSportTherapist(); }

    // The service-block ids of `serviceBlockIds`, each once, in the order of the text; pieces that
    // are no number are dropped.
    std::vector<qint64> serviceBlockIdSet() const;
    // The stored text of a collection of ids: distinct, ascending, joined by ","; none when empty.
    static std::optional<QString> encodeServiceBlockIds(const std::vector<qint64>& ids);

    // "First Last", trimmed at both ends.
    QString formattedName() const;
};

}  // namespace halvex
