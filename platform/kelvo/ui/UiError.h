// Failures of the ui part: the code goes to err_ and to the framework's last-failure record.
#pragma once

#include "kelvo/core/ResultCodes.h"

inline long UiFail(long code)
{
    err_ = code;
    return KelvoSetError_(code);
}
