#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>

// Relays every event of the watched object as eventHappened and consumes none. GUI thread.
class SARVIKCHARTLIB_API CustomEventFilter : public QObject {
    Q_OBJECT
public:
    explicit CustomEventFilter(QObject* parent = nullptr) : QObject(parent) {}

    bool eventFilter(QObject* obj, QEvent* event) override;

signals:
    void eventHappened(QEvent* event);

};
