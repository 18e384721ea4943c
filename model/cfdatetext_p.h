#pragma once

// The fixed numeric forms in which dates and times travel and show ("yyyy-MM-dd",
// "HH:mm:ss", ...), read and written as the C locale does whatever the environment's
// locale: the agent stores these texts as they come, so they must hold ASCII digits.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace CFAdaptor {

// "yyyy-MM-dd"; the empty text for an invalid date.
QString dateText(const QDate& date);

// The moment in UTC as "yyyy-MM-dd'T'HH:mm:ss'Z'"; the empty text for an invalid one.
QString utcDateTimeText(const QDateTime& moment);

// "yyyy-MM-dd" and "HH:mm:ss"; an invalid result for any other text.
QDate dateFromText(const QString& text);
QTime timeFromText(const QString& text);

} // namespace CFAdaptor
