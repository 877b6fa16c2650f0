#include "data/services/app_lock/pin_rules.h"

namespace halvex {

namespace {

bool hasThreeEqualDigitsInARow(const QString& pin) {
    for (qsizetype i = 0; i + 2 < pin.size(); ++i) {
        if (pin[i].isDigit() && pin[i] == pin[i + 1] && pin[i] == pin[i + 2]) return true;
    }
    return false;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool isRunOfStep(const QString& pin, int step) {
    for (qsizetype i = 1; i < pin.size(); ++i) {
        const int prev = pin[i - 1].unicode() - u'0';
        const int next = pin[i].unicode() - u'0';
        if ((prev + step + 10) % 10 != next) return false;
    }
    return true;
}

bool isSequence(const QString& pin) {
    if (pin.size() < 2) return false;
    for (QChar c : pin) {
        if (!isAsciiDigit(c)) return false;
    }
    return isRunOfStep(pin, 1) || isRunOfStep(pin, -1);
}

bool containsYear(const QString& pin) {
    for (qsizetype i = 0; i + 4 <= pin.size(); ++i) {
        int year = 0;
        bool digits = true;
        for (qsizetype k = i; k < i + 4; ++k) {
            if (!isAsciiDigit(pin[k])) {
                digits = false;
                break;
            }
            year = year * 10 + (pin[k].unicode() - u'0');
        }
        if (digits && year >= 1900 && year <= 2099) return true;
    }
    return false;
}

}  // namespace

std::optional<QString> PinUtils::weakPinReason(const QString& pin) {
    const QString p = pin.trimmed();
    if (hasThreeEqualDigitsInARow(p)) return u"Keine drei gleichen Ziffern hintereinander."_qs;
    if (isSequence(p)) return u"Keine fortlaufende Zahlenfolge."_qs;
    if (containsYear(p)) return u"Keine Jahreszahlen."_qs;
    return std::nullopt;
}

}  // namespace halvex
