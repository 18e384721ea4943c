#pragma once

#include <QString>

// What every command handler, the pre-write check and the grammar return.
// code: 0 success, 1 error, -1 no command matched (grammar only).
struct CFResult
{
    int code = 0;
    QString text;
};
