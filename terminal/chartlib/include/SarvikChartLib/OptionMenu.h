#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QMenu>

// A menu that ignores right-button releases and double clicks. GUI thread.
class SARVIKCHARTLIB_API OptionMenu : public QMenu {
    Q_OBJECT
public:
    explicit OptionMenu(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
};
