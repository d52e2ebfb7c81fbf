#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>

// Announces every left mouse press on the watched object without swallowing it. GUI thread.
class SARVIKCHARTLIB_API ComboBoxMouseLeftButtonDownFilter : public QObject {
    Q_OBJECT
public:
    explicit ComboBoxMouseLeftButtonDownFilter(QObject* parent = nullptr) : QObject(parent) {}

    bool eventFilter(QObject* obj, QEvent* event) override;

signals:
    void mouseLeftButtongDown();

};
