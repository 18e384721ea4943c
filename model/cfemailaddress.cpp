#include "cfemailaddress.h"

#include <QRegExp>

namespace CFAdaptor {

bool checkEmailAddress(const QString& text, QString& error)
{
    // Written for whole-text matching, with [A-Z] meant to take lower-case letters too.
    const QRegExp pattern(QStringLiteral(R"(\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}\b)"),
                          Qt::CaseInsensitive, QRegExp::RegExp);
    if (pattern.exactMatch(text))
        return true;
    error = QStringLiteral("Value should be in basic RFC 5322 format (Latin letters in "
                           "lower/upper cases, digits, @, _ and .)");
    return false;
}

} // namespace CFAdaptor
