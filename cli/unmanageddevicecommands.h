#pragma once

#include "cfresult.h"

#include <QString>

namespace CFAdaptor {

// The agent's unmanaged devices (unmanageddevices.cpp), given and shown as JSON.
// Create one, update a stored one named by its id, or list them by filter.
CFResult ipcUnmanagedDeviceNew(const QString& json, OutFormat format);
CFResult ipcUnmanagedDeviceSet(const QString& json, OutFormat format);
// Shown as indented JSON whatever the format.
CFResult ipcUnmanagedDeviceGet(const QString& role, const QString& relation, const QString& id,
                               OutFormat format);

} // namespace CFAdaptor
