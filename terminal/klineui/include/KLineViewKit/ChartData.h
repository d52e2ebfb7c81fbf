#pragma once

// The plain records through which the terminal hands chart data to the chart widgets and
// the widgets hand windows, tooltips and clicks back, one header per record family. This
// header includes them all.

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/EntrustRecords.h>
#include <KLineViewKit/KLineRecords.h>
#include <KLineViewKit/NewsRecords.h>
#include <KLineViewKit/TargetRecords.h>
#include <KLineViewKit/TimerRecords.h>
