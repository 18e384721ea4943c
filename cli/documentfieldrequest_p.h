#pragma once

// How the documentation-field handlers address a field: one request carrying one
// documentation field whose document says where the field lives. Every text is
// trimmed.

#include "commandsteps_p.h"

#include <QString>

namespace CFAdaptor {
namespace DocumentField {

// A template's single document. The template counts as an id too when it reads as
// a number other than 0; the trimmed text goes as the id, not the number, so "007"
// stays "007".
inline CDInstance byTemplate(const QString& templateIdOrName)
{
    CDInstance document;
    bool isNumber = false;
    const int number = templateIdOrName.toInt(&isNumber, 10);
    if (isNumber && number != 0)
        document.parentTemplate.id = templateIdOrName.trimmed();
    document.parentTemplate.name = templateIdOrName.trimmed();
    return document;
}

// A document named within its template, which may be given by id or by name: the
// agent is handed the text as both.
inline CDInstance byDocumentName(const QString& templateIdOrName, const QString& documentName)
{
    CDInstance document;
    document.name = documentName.trimmed();
    document.parentTemplate.id = templateIdOrName.trimmed();
    document.parentTemplate.name = templateIdOrName.trimmed();
    return document;
}

// A request naming the field `name` of `document`: a default-made field record with
// only its name set (empty for the reads of a whole document).
inline CFOperation documentFieldRequest(CFOperation::OperationType cmd, const CDInstance& document,
                                        const QString& name = QString())
{
    CFOperation operation = Steps::request(cmd);
    CDCFAttribute field;
    field.attribute.attributeName = name.trimmed();
    field.instance = document;
    operation.cdFields.append(field);
    return operation;
}

} // namespace DocumentField
} // namespace CFAdaptor
