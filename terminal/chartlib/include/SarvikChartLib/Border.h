#pragma once

#include <SarvikChartLib/BaseStyleWidget.h>

// Title-bar strip of the frameless windows and dialogs, and a framed panel. GUI thread.
class SARVIKCHARTLIB_API Border : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit Border(QWidget* parent = nullptr);
};
