#pragma once

#include "TargetArgsWindow.h"

class TargetVOLWindow : public TargetArgsWindow {
    Q_OBJECT
public:
    explicit TargetVOLWindow(QWidget* parent = nullptr);

protected:
    int boxLine(int boxIndex, const QList<TargetArg>& args) const override;
};
