#pragma once

// Refusal texts that both the type checks of a field value and the field's own
// input rules give, so the two always word them alike.

#include <QString>

namespace CFAdaptor {

inline QString integerRangeMessage(qint64 lowest, qint64 highest)
{
    return QStringLiteral("Value should be Integer between %1 and %2")
        .arg(QString::number(lowest), QString::number(highest));
}

inline QString lengthLimitMessage(qint64 limit)
{
    return QStringLiteral("Value length should be less than %1 characters")
        .arg(QString::number(limit));
}

} // namespace CFAdaptor
