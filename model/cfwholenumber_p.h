#pragma once

// Ids, update times and date values travel as JSON numbers (doubles); all of
// them are read as the whole number of their fixed-point text, so no exponent
// form ever shows and a value beyond the 64-bit range reads as 0.

#include <QJsonValue>
#include <QString>

namespace CFAdaptor {

// Rounded to a whole number, no exponent, no grouping; 0 for a value that is
// not a JSON number.
inline QString jsonWholeNumberText(const QJsonValue& value)
{
    return QString::number(value.toDouble(), 'f', 0);
}

inline qint64 jsonWholeNumber(const QJsonValue& value)
{
    return jsonWholeNumberText(value).toLongLong(nullptr, 10);
}

} // namespace CFAdaptor
