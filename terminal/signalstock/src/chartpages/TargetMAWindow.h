#pragma once

#include "TargetArgsWindow.h"

class TargetMAWindow : public TargetArgsWindow {
    Q_OBJECT
public:
    explicit TargetMAWindow(QWidget* parent = nullptr);

protected:
    int boxLine(int boxIndex, const QList<TargetArg>& args) const override;
};
