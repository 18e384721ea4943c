#pragma once

#include "cfresult.h"

#include <QString>

namespace CFAdaptor {

// The device's tags (devicetags.cpp): the assigned and the available ones, and
// assigning or removing one by its name, matched ignoring case.
CFResult ipcTagGet(OutFormat format);
CFResult ipcTagGetAll(OutFormat format);
CFResult ipcTagSet(const QString& name, OutFormat format);
CFResult ipcTagClear(const QString& name, OutFormat format);

} // namespace CFAdaptor
