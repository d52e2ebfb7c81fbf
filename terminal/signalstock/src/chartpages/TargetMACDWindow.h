#pragma once

#include "TargetArgsWindow.h"

class TargetMACDWindow : public TargetArgsWindow {
    Q_OBJECT
public:
    explicit TargetMACDWindow(QWidget* parent = nullptr);

protected:
    int boxLine(int boxIndex, const QList<TargetArg>& args) const override;
};
