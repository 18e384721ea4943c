#pragma once

// The type words of custom fields, in the order of CFAttribute::Type, so the
// word of a type and the type of a word come from one list.

#include "cfattribute.h"

#include <QString>
#include <QStringList>

namespace CFAdaptor {

inline const QStringList& attributeTypeWords()
{
    static const QStringList words = {
        QStringLiteral("CHECKBOX"),
        QStringLiteral("NUMERIC"),
        QStringLiteral("DECIMAL"),
        QStringLiteral("TEXT"),
        QStringLiteral("TEXT_ENCRYPTED"),
        QStringLiteral("EMAIL"),
        QStringLiteral("URL"),
        QStringLiteral("IP_ADDRESS"),
        QStringLiteral("PHONE"),
        QStringLiteral("TEXT_MULTILINE"),
        QStringLiteral("MULTI_SELECT"),
        QStringLiteral("NODE_MULTI_SELECT"),
        QStringLiteral("CLIENT_MULTI_SELECT"),
        QStringLiteral("CLIENT_LOCATION_MULTI_SELECT"),
        QStringLiteral("CLIENT_DOCUMENT_MULTI_SELECT"),
        QStringLiteral("DROPDOWN"),
        QStringLiteral("NODE_DROPDOWN"),
        QStringLiteral("CLIENT_DROPDOWN"),
        QStringLiteral("CLIENT_LOCATION_DROPDOWN"),
        QStringLiteral("CLIENT_DOCUMENT_DROPDOWN"),
        QStringLiteral("DATE"),
        QStringLiteral("DATE_TIME"),
        QStringLiteral("TIME"),
        QStringLiteral("ATTACHMENT"),
        QStringLiteral("WYSIWYG"),
        QStringLiteral("IDENTIFIER"),
    };
    return words;
}

// Exact, case-sensitive match; any other word, the empty one included, is unknown.
inline CFAttribute::Type attributeTypeFromWord(const QString& word)
{
    const int index = attributeTypeWords().indexOf(word);
    return index < 0 ? CFAttribute::TypeUnknown : static_cast<CFAttribute::Type>(index);
}

// The upper-case word of a known type; the empty word for TypeUnknown.
inline QString attributeTypeWord(CFAttribute::Type type)
{
    const QStringList& words = attributeTypeWords();
    const int index = static_cast<int>(type);
    return index >= 0 && index < words.size() ? words.at(index) : QString();
}

} // namespace CFAdaptor
