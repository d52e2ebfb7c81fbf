#pragma once

#include "TierItem.h"

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QFont>
#include <QList>
#include <QPixmap>

// The painted list of the third-tier popup: the sub-blocks of one block, in one or two
// columns. GUI thread.
class PaintThird : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit PaintThird(int pixelSize);

    // Lays the entries out; writes their wrapped texts back and reports the sizes.
    void setItems(bool& titleChosen, bool isCurrent, int parentIndex, int& titleHeight, int& width, int& visibleHeight,
                  QList<TierItem>& items);
    void resetSelection();
    void setFontSize(int pixelSize);
    const QList<PaintItem>& paintItems() const { return items; }

signals:
    void sigmPressed(QString key, int position, int parentIndex);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Splits a name wider than `limit` once, at the first character whose running width
    // reaches it; returns the number of lines.
    int wrap(TierItem& item, int limit) const;

    int parentIndex = -1;
    QFont font_;
    QList<PaintItem> items;
};
