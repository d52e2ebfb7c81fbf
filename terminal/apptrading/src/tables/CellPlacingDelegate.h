#pragma once

#include <SarvikChartLib/NoFocusDelegate.h>

#include <QHash>
#include <QMargins>
#include <QStyleOptionViewItem>
#include <QWidget>

// The table's delegate, placing the cell widgets as the style does but asking the style once
// per column and cell size: a row inserted above the rows in sight moves all their widgets,
// and the style's answer for each (the item's whole option built from its data) made a new
// order's push cost milliseconds.
class CellPlacingDelegate : public NoFocusDelegate {
public:
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override
    {
        const Key key{index.column(), option.rect.width(), option.rect.height()};
        auto it = m_insets.constFind(key);
        if (it == m_insets.constEnd()) {
            NoFocusDelegate::updateEditorGeometry(editor, option, index);
            const QRect placed = editor->geometry();
            it = m_insets.insert(key, QMargins(placed.left() - option.rect.left(), placed.top() - option.rect.top(),
                                               option.rect.right() - placed.right(),
                                               option.rect.bottom() - placed.bottom()));
            return;
        }
        editor->setGeometry(option.rect.marginsRemoved(it.value()));
    }
    // A style or font change may move the widgets differently.
    void forget() { m_insets.clear(); }

private:
    struct Key {
        int column, width, height;
        bool operator==(const Key& o) const { return column == o.column && width == o.width && height == o.height; }
    };
    friend uint qHash(const Key& k, uint seed) { return qHash(qMakePair(k.column, qMakePair(k.width, k.height)), seed); }
    mutable QHash<Key, QMargins> m_insets;
};
