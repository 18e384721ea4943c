#pragma once

#include "cfresult.h"

#include <QString>

class QLocalSocket;

namespace CFAdaptor {

struct CFAttribute;

// Reads (devicefieldreads.cpp)
CFResult ipcGetCF(const QString& name, OutFormat format);
CFResult ipcOptionsCF(const QString& name, OutFormat format);
CFResult ipcInfo(const QString& name, OutFormat format);
CFResult ipcGetAll(OutFormat format, QString mode);
CFResult ipcTemplatesCF(OutFormat format, QString mode);
CFResult ipcDocumentsCF(const QString& templateIdOrName, OutFormat format, QString mode);

// Writes (devicefieldwrites.cpp)
CFResult ipcSetCF(const QString& name, const QString& value, OutFormat format);
CFResult ipcClearCF(const QString& name, OutFormat format);
// Lookup, permission and scope checks, compute value and validation before a write;
// on success `record` is the agent's definition carrying the validated value.
CFResult ipcCheckCF(QLocalSocket& socket, CFAttribute& record, QString value);
// Replaces a "__name__" value by the named field's current value text.
CFResult ipcGetComputeField(QLocalSocket& socket, QString& value, bool& computed);

} // namespace CFAdaptor
