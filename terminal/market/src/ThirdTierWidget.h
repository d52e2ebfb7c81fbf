#pragma once

#include "TierItem.h"

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QFont>

class PaintThird;
class QScrollArea;

// Frameless popup with the sub-blocks of one block: a title, a separator and the painted list.
// GUI thread.
class ThirdTierWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    ThirdTierWidget();
    ~ThirdTierWidget() override;

    void showItems(int parentIndex, bool isCurrent, const QString& title, QList<TierItem>& items);
    void resetSelection();
    void setFontSize(int pixelSize);
    PaintThird* list() const { return paint; }
    QScrollArea* scrollArea() const { return scroll; }
    bool titleHighlighted() const { return titleChosen; }

signals:
    void sigmPressed(QString key, int position, int parentIndex);
    void sigTitlePressed(QString title);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool titleChosen = true;
    QFont font_;
    QScrollArea* scroll = nullptr;
    PaintThird* paint = nullptr;
    QString title;
};
