#pragma once

#include <QV/Base/Common/LogMacros.h>


// As QV_LOG_INFO_SPARSE, for a site reached all day several times a second (price and order
// pushes, the refreshes they cause): at most `perMinute` lines a minute get through at the
// site, and the next line written counts the rest.
#define QV_LOG_INFO_FEW(logger, perMinute, ...) QV_LOG_INFO_BUDGETED_(logger, perMinute, takeThisMinute, __VA_ARGS__)
