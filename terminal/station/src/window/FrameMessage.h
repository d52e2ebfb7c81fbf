#pragma once

#include <QVariant>

// Simple frame messages: a QVariant holding an RwhfInfoData value (0 open the settings window,
// 1 restore the minimised main window, 2 recompute the minimum width, 7 the display scale
// changed, 8 idle lock).
namespace FrameMessage {

enum : int { OpenSettings = 0, RestoreWindow = 1, MinimumWidth = 2, ScaleChanged = 7, IdleLock = 8 };

// The message's value: the held RwhfInfoData, else the variant converted to an int. False
// when it can be read as neither.
bool read(const QVariant& message, int& value);
QVariant make(int value);

} // namespace FrameMessage
