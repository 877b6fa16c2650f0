/*
 * Leaves reading and formatting of amounts to the shared euro functions and does just the
 * filtering of typed characters itself.
 */
#include "ui/office/screens/patients/detail/appointmentdetail/views/heilpraktiker_price_input.h"

#include "data/billing/money/money_format.h"

namespace halvex {

qint64 HeilpraktikerPriceInput::parse(const QString& text) const { return parseEuroToCents(text); }

QString HeilpraktikerPriceInput::format(qint64 cents) const { return formatCentsToEuroInput(cents); }

QString HeilpraktikerPriceInput::filter(const QString& typed) const {
    QString out;
    // isDigit() also accepts digits of other scripts; the bound of 128 narrows it to 0 to 9.
    for (const QChar c : typed)
        if (c.isDigit() && c.unicode() < 128) out += c;
        else if (c == u',' || c == u'.') out += c;
    return out;
}

}  // namespace halvex
