#pragma once

#include "agentconnection.h"
#include "cfresult.h"
#include "outformat.h"

#include <QString>

namespace CFAdaptor {

// Every command takes the connection it runs on last, not yet open: the agent's own
// unless a test gives another.

// Reads (devicefieldreads.cpp)
CFResult ipcGetCF(const QString& name, OutFormat format,
                  AgentConnection&& agent = AgentConnection());
CFResult ipcOptionsCF(const QString& name, OutFormat format,
                      AgentConnection&& agent = AgentConnection());
CFResult ipcInfo(const QString& name, OutFormat format,
                 AgentConnection&& agent = AgentConnection());
CFResult ipcGetAll(OutFormat format, QString mode, AgentConnection&& agent = AgentConnection());

// Writes (devicefieldwrites.cpp), on the pre-write check of prewritecheck.h
CFResult ipcSetCF(const QString& name, const QString& value, OutFormat format,
                  AgentConnection&& agent = AgentConnection());
CFResult ipcClearCF(const QString& name, OutFormat format,
                    AgentConnection&& agent = AgentConnection());

} // namespace CFAdaptor
