#pragma once

#include "cfresult.h"

#include <QString>

namespace CFAdaptor {

// Sets the user to whom the agent assigns the device (assigneduser.cpp). The address
// is used as given; it is checked before the agent is contacted.
CFResult ipcUserSet(const QString& email, OutFormat format);

} // namespace CFAdaptor
