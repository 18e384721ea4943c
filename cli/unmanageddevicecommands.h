#pragma once

#include "agentconnection.h"
#include "cfresult.h"
#include "outformat.h"

#include <QString>

namespace CFAdaptor {

// The agent's unmanaged devices (unmanageddevices.cpp), given and shown as JSON.
// Create one, update a stored one named by its id, or list them by filter. Every
// command takes the connection it runs on last, not yet open: the agent's own unless
// a test gives another.
CFResult ipcUnmanagedDeviceNew(const QString& json, OutFormat format,
                               AgentConnection&& agent = AgentConnection());
CFResult ipcUnmanagedDeviceSet(const QString& json, OutFormat format,
                               AgentConnection&& agent = AgentConnection());
// Shown as indented JSON whatever the format.
CFResult ipcUnmanagedDeviceGet(const QString& role, const QString& relation, const QString& id,
                               OutFormat format, AgentConnection&& agent = AgentConnection());

} // namespace CFAdaptor
