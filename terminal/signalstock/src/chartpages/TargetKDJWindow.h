#pragma once

#include "TargetArgsWindow.h"

class TargetKDJWindow : public TargetArgsWindow {
    Q_OBJECT
public:
    explicit TargetKDJWindow(QWidget* parent = nullptr);

protected:
    int boxLine(int boxIndex, const QList<TargetArg>& args) const override;
};
