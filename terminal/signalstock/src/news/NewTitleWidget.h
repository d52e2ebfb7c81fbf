#pragma once

#include "NewsModel.h"

#include <QFrame>
#include <QList>
#include <QModelIndex>
#include <QString>

class CustomListView;
class NewsTitleListModel;
class QPushButton;

// The bar between the charts and the lower tab area: the button that opens and closes the
// area, the area's tabs (three news tabs, and the warrant and option tabs while those panels
// have data) and the F10 button. GUI thread.
class NewTitleWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int TabWidth = 109;
    // The least a tab gives up to in a narrow bar (its title then elided).
    static constexpr int LeastTabWidth = 48;

    // The parent is the chart page stack.
    explicit NewTitleWidget(QWidget* parent = nullptr);

    NewsModel getSelectItem() const { return chosen; }
    void clearSelect();
    void onRelatedHide(bool hide);
    void onOptionHide(bool hide);

    QPushButton* shrinkButton() const { return shrinkBtn; }
    QPushButton* f10Button() const { return f10Btn; }
    CustomListView* tabList() const { return listView; }
    NewsTitleListModel* model() const { return titleModel; }

signals:
    void sigF10();
    void sendShowOrHide(bool isShow);
    void selectNewsChanged(const NewsModel& model);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutTabs();
    void initList();
    void applyList(const QList<NewsModel>& list);
    void onShrinkClicked(bool checked);
    void onCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    void selectCurrent();
    void afterRemoval(const QString& removed);
    NewsModel warrantTab() const;
    NewsModel optionTab() const;

    QString currentTitle;
    QPushButton* shrinkBtn = nullptr;
    QPushButton* f10Btn = nullptr;
    CustomListView* listView = nullptr;
    NewsTitleListModel* titleModel = nullptr;
    NewsModel chosen;
};
