#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>

// Swallows every context-menu event of the objects it is installed on. GUI thread.
class SARVIKCHARTLIB_API ShieldContextMenueFliter : public QObject {
    Q_OBJECT
public:
    explicit ShieldContextMenueFliter(QObject* parent = nullptr) : QObject(parent) {}

    bool eventFilter(QObject* obj, QEvent* event) override;
};
