#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QApplication>

// The terminal's application base. externalInput is true while a text field that must keep
// its own keystrokes has the focus; the shell's key routing reads it. GUI thread.
class SARVIKCHARTLIB_API AppSprit : public QApplication {
    Q_OBJECT
public:
    AppSprit(int& argc, char** argv);
    ~AppSprit() override;

    void setExternalInput(bool value) { externalInput = value; }

    bool externalInput = false;
};
