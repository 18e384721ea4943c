#pragma once

#include "agentconnection.h"
#include "cfresult.h"
#include "outformat.h"

#include <QString>

namespace CFAdaptor {

// The device's tags (devicetags.cpp): the assigned and the available ones, and
// assigning or removing one by its name, matched ignoring case. Every command takes
// the connection it runs on last, not yet open: the agent's own unless a test gives
// another.
CFResult ipcTagGet(OutFormat format, AgentConnection&& agent = AgentConnection());
CFResult ipcTagGetAll(OutFormat format, AgentConnection&& agent = AgentConnection());
CFResult ipcTagSet(const QString& name, OutFormat format,
                   AgentConnection&& agent = AgentConnection());
CFResult ipcTagClear(const QString& name, OutFormat format,
                     AgentConnection&& agent = AgentConnection());

} // namespace CFAdaptor
