#pragma once

// The custom-field model and message format: records, the agent message,
// value validation and answer text. Never prints and never touches a socket.

#include "cdrecords.h"
#include "cfattribute.h"
#include "cfemailaddress.h"
#include "cfoperation.h"
#include "cfunmanageddevice.h"
