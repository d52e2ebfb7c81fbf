#pragma once

#include "TargetArgsWindow.h"

class TargetRSIWindow : public TargetArgsWindow {
    Q_OBJECT
public:
    explicit TargetRSIWindow(QWidget* parent = nullptr);

protected:
    int boxLine(int boxIndex, const QList<TargetArg>& args) const override;
};
