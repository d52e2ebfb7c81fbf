#pragma once

#include <SarvikBLL/TargetArgCache.h>

#include <KLineViewKit/AxisRecords.h>
#include <KLineViewKit/TargetRecords.h>

#include <QList>
#include <QWidget>

class QSplitter;
class StockKLineTargetPannal;
class TargetTitle;

// One indicator sub-chart: a title line over the indicator chart. GUI thread.
class TargetPannal : public QWidget {
    Q_OBJECT
public:
    explicit TargetPannal(QSplitter* parent = nullptr);
    ~TargetPannal() override;

    void setTargetType(TargetTypeEnum type);
    TargetTypeEnum targetType() const { return type; }
    void setActive(bool on) { active = on; }
    bool isActive() const { return active; }

    void setCross(bool cross);
    void getThreadDrawCompalteArge(const ThreadDrawCompalteArge& arg);
    void setTargetData(const QList<MapTargetData>& list);
    // The title without values, for a window that marks no bar.
    void showNameOnly();
    void clearUI();
    void setLeftMarginEnable();

    TargetTitle* titleLine() const { return title; }
    StockKLineTargetPannal* chartPanel() const { return chart; }

signals:
    void sendTargetEnumChanged(TargetTypeEnum typeEnum);
    void sendClose();
    void sendMouseClick();
    void sendSettingTarget(TargetTypeEnum typeEnum);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    TargetTypeEnum type = TargetTypeEnum(0);
    bool active = false;
    QString shownName; // the group name of the series given last
    TargetTitle* title;
    StockKLineTargetPannal* chart;
};
