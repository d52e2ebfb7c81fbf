#pragma once

#include <SarvikSignalStock/Export.h>
#include <SarvikSignalStock/KLineType.h>

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QRect>
#include <QWidget>

#include <vector>

// One button of the period selector: its label, its period kind and the full period.
struct SARVIKSIGNALSTOCK_API KLineTypeStruct {
    KLineTypeStruct() = default;
    KLineTypeStruct(const KLineTypeStruct&) = default;
    KLineTypeStruct(KLineTypeStruct&&) = default;
    KLineTypeStruct& operator=(const KLineTypeStruct&) = default;
    KLineTypeStruct& operator=(KLineTypeStruct&&) = default;
    ~KLineTypeStruct() = default;

    QString name;
    int type = 9;
    KLineType kLineType;
};

// The painted strip of the nine period buttons (time-share, day, week, month, 1 to 60
// minutes). GUI thread.
class SARVIKSIGNALSTOCK_API KStockTypeWidget : public QWidget {
    Q_OBJECT
public:
    explicit KStockTypeWidget(QWidget* parent = nullptr);
    ~KStockTypeWidget() override;

    const KLineTypeStruct& getSelectedType() const { return selected; }
    // Selects the first entry of that period kind; an unknown kind changes nothing.
    void setType(int stockType);
    void reSetSize();

    const std::vector<KLineTypeStruct>& entries() const { return items; }
    const std::vector<QRect>& buttonRects() const { return rects; }

signals:
    void sigTypeChanged(int type);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void loadData();
    void loadPen();
    void layoutButtons();
    void setSelected(const KLineTypeStruct& entry);

    std::vector<KLineTypeStruct> items;
    std::vector<QRect> rects;
    KLineTypeStruct selected;
    QFont font;
    QBrush fillBrush;
    QPen selectedPen;
    QPen normalPen;
    int buttonWidth = 44;
    int buttonHeight = 22;
    int spacing = 5;
};
