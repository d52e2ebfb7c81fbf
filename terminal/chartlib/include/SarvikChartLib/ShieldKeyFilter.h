#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>

// Swallows the presses of one key. GUI thread.
class SARVIKCHARTLIB_API ShieldKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit ShieldKeyFilter(int key, QObject* parent = nullptr) : QObject(parent), m_key(key) {}

    bool eventFilter(QObject* obj, QEvent* event) override;

private:
    int m_key;
};
