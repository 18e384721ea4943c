#pragma once

// What every write of a device field, and every custom field of an unmanaged device,
// goes through before it is written (prewritecheck.cpp), on the command's connection.

#include "agentconnection.h"
#include "cfresult.h"

#include <QString>

namespace CFAdaptor {

struct CFAttribute;
struct CFOperation;

// The refusals of a device field's lookup answer before any write: the agent's own,
// no field, a read-only field, a field not defined for devices.
CFResult refusedWriteLookup(const CFOperation& answer);

// Lookup, permission and scope checks, compute value and validation before a write;
// on success `record` is the agent's definition carrying the validated value.
CFResult ipcCheckCF(AgentConnection& agent, CFAttribute& record, QString value);

// Replaces a "__name__" value by the named field's current value text.
CFResult ipcGetComputeField(AgentConnection& agent, QString& value, bool& computed);

} // namespace CFAdaptor
