#pragma once

#include "cfresult.h"

#include <QStringList>

namespace CFAdaptor {

// Turns one run's argument list (program path first) into one handler call.
CFResult parseCLIArgumentsAndSTDIN(QStringList args);

} // namespace CFAdaptor
