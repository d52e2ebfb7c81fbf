#pragma once

#include <SarvikChartLib/SarvikChartLibExport.h>

#include <QObject>

// Tells the application object (AppSprit::externalInput) while a filtered text field has the
// keyboard focus; emits SigFocus when one loses it. Consumes nothing. GUI thread.
class SARVIKCHARTLIB_API ShieldSpritKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit ShieldSpritKeyFilter(QObject* parent = nullptr) : QObject(parent) {}

    bool eventFilter(QObject* obj, QEvent* event) override;

signals:
    void SigFocus();

};
