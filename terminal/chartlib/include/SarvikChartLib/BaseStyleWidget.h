#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QWidget>

// A plain widget whose background comes from the application style sheet. GUI thread.
class SARVIKCHARTLIB_API BaseStyleWidget : public QWidget {
    Q_OBJECT
public:
    explicit BaseStyleWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
