#pragma once

#include "TargetArgsWindow.h"

class TargetBOLLWindow : public TargetArgsWindow {
    Q_OBJECT
public:
    explicit TargetBOLLWindow(QWidget* parent = nullptr);

protected:
    int boxLine(int boxIndex, const QList<TargetArg>& args) const override;

private:
    QWidget* lowerSwatch = nullptr;
};
