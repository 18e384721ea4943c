#pragma once

#include "outformat.h"

#include <QString>

namespace CFAdaptor {

struct CFOperation;

// The text of an answer as a handler gives it. OutFormatText: answer.toString(mode);
// OutFormatJson: the compact JSON of answer.toJson(false) without "secureChainToken":
// the tool never shows the token.
QString renderAnswer(CFOperation& answer, OutFormat format, const QString& mode = QString());

} // namespace CFAdaptor
