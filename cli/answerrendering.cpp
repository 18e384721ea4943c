/*
 * Turns a decoded answer into a command's result text.
 */
#include "answerrendering.h"

#include "cfoperation.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace CFAdaptor {

QString renderAnswer(CFOperation& answer, OutFormat format, const QString& mode)
{
    // Every format but JSON ends here as text; mode has no effect on JSON.
    if (format != OutFormatJson)
        return answer.toString(mode);
    QJsonObject json = answer.toJson(false);
    json.remove(QStringLiteral("secureChainToken"));
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

} // namespace CFAdaptor
