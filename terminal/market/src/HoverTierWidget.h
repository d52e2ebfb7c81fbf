#pragma once

#include "TierItem.h"

#include <SarvikChartLib/BaseStyleWidget.h>

#include <QFont>

// Frameless popup listing the blocks that do not fit into the menu's second row. GUI thread.
class HoverTierWidget : public BaseStyleWidget {
    Q_OBJECT
public:
    HoverTierWidget();

    void setItems(const QList<TierItem>& items);
    void setItemSelected(const QString& key, bool chosen);
    void setFontSize(int pixelSize);
    const QList<PaintItem>& paintItems() const { return items; }

signals:
    void sigHover(bool leaf, QString key);
    void sigmPressed(QString key);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static bool hasChildren(const TierItem& item) { return item.block && !item.block->m_Childs.empty(); }

    QFont font_;
    QList<PaintItem> items;
    int hoveredIndex = -1;
};
