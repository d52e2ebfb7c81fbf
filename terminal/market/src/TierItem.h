#pragma once

#include <SarvikBLL/datacenter/BlockItem.h>

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

using BlockItemPtr = std::shared_ptr<BlockItem>;

// One entry of a tier of the market menu; the popups keep copies.
struct TierItem {
    QString key;              // the name that identifies the entry in every signal
    QString text;             // what is shown (wrapped form, or the chosen sub-block's name)
    BlockItemPtr block;       // empty for the watch-list entries
    bool selected = false;
};

// A second-tier entry with its sub-blocks.
struct SecondTierItem : TierItem {
    QList<TierItem> children;
};

// An entry as a popup paints and hit-tests it.
struct PaintItem {
    QRect rect;
    TierItem item;
};

#include <QMetaType>
Q_DECLARE_METATYPE(BlockItemPtr)
