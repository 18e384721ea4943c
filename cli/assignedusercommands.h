#pragma once

#include "agentconnection.h"
#include "cfresult.h"
#include "outformat.h"

#include <QString>

namespace CFAdaptor {

// Sets the user to whom the agent assigns the device (assigneduser.cpp). The address
// is used as given; it is checked before the agent is contacted. The command runs on
// the connection given last, not yet open: the agent's own unless a test gives another.
CFResult ipcUserSet(const QString& email, OutFormat format,
                    AgentConnection&& agent = AgentConnection());

} // namespace CFAdaptor
