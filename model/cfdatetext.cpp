#include "cfdatetext_p.h"

#include <QLocale>

namespace CFAdaptor {

namespace {

// Qt 5 reads the digits of a formatted date or time with the default locale even
// when the C locale is asked for, so that under an Arabic locale 2024-01-02 written
// in Arabic-Indic digits reads as a date. The C locale reads no character beyond
// ASCII in these forms, and for ASCII text every locale reads them as it does.
bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

} // namespace

QString dateText(const QDate& date)
{
    return QLocale::c().toString(date, QStringLiteral("yyyy-MM-dd"));
}

QString utcDateTimeText(const QDateTime& moment)
{
    return QLocale::c().toString(moment.toUTC(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QDate dateFromText(const QString& text)
{
    if (!isAscii(text))
        return QDate();
    return QLocale::c().toDate(text, QStringLiteral("yyyy-MM-dd"));
}

QTime timeFromText(const QString& text)
{
    if (!isAscii(text))
        return QTime();
    return QLocale::c().toTime(text, QStringLiteral("HH:mm:ss"));
}

} // namespace CFAdaptor
