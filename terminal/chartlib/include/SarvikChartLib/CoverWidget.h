#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QWidget>

// A translucent frameless cover over the screen's available area, closed by Escape.
// GUI thread.
class SARVIKCHARTLIB_API CoverWidget : public QWidget {
    Q_OBJECT
public:
    explicit CoverWidget(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
