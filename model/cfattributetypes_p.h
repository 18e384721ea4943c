#pragma once

// The type words of custom fields, in the order of CFAttribute::Type.

#include "cfattribute.h"

#include <QString>

namespace CFAdaptor {

// A constant table, not a list built at run time.
constexpr const char* attributeTypeWords[] = {
    "CHECKBOX",
    "NUMERIC",
    "DECIMAL",
    "TEXT",
    "TEXT_ENCRYPTED",
    "EMAIL",
    "URL",
    "IP_ADDRESS",
    "PHONE",
    "TEXT_MULTILINE",
    "MULTI_SELECT",
    "NODE_MULTI_SELECT",
    "CLIENT_MULTI_SELECT",
    "CLIENT_LOCATION_MULTI_SELECT",
    "CLIENT_DOCUMENT_MULTI_SELECT",
    "DROPDOWN",
    "NODE_DROPDOWN",
    "CLIENT_DROPDOWN",
    "CLIENT_LOCATION_DROPDOWN",
    "CLIENT_DOCUMENT_DROPDOWN",
    "DATE",
    "DATE_TIME",
    "TIME",
    "ATTACHMENT",
    "WYSIWYG",
    "IDENTIFIER",
};
constexpr int attributeTypeCount = int(sizeof(attributeTypeWords) / sizeof(attributeTypeWords[0]));
// One word per type before TypeUnknown: a word left out would give every
// later word the type before its own.
static_assert(attributeTypeCount == CFAttribute::TypeUnknown,
              "attributeTypeWords needs one word per CFAttribute::Type before TypeUnknown");

// Exact, case-sensitive match; any other word, the empty one included, is unknown.
inline CFAttribute::Type attributeTypeFromWord(const QString& word)
{
    for (int index = 0; index < attributeTypeCount; ++index) {
        if (word == QLatin1String(attributeTypeWords[index]))
            return static_cast<CFAttribute::Type>(index);
    }
    return CFAttribute::TypeUnknown;
}

} // namespace CFAdaptor
