#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QPushButton>

// A push button that looks like a link: it carries the pointing-hand cursor. GUI thread.
class SARVIKCHARTLIB_API LableButton : public QPushButton {
public:
    explicit LableButton(QWidget* parent = nullptr) : QPushButton(parent) { setCursor(Qt::PointingHandCursor); }
};
