#pragma once

#include "UsOptionWidget.h"

#include <SarvikBLL/MarketTypes.h>
#include <SarvikBLL/RTdata.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikChartLib/BaseStyleWidget.h>

#include <QList>
#include <QMap>
#include <QString>

#include <vector>

class QCheckBox;
class QLabel;
class QTimer;
class RelatedDelagate;
class RelatedModel;
class RelatedTableView;

// The warrants and callable bull/bear contracts of the chosen Hong Kong stock: a top bar with
// four kind boxes over the frozen-column table. Only the rows on view are subscribed, and only
// while the panel is shown on its own tab. GUI thread; the rows come from the lower tab
// area's channel by queued calls.
class RelatedTurbine : public BaseStyleWidget {
    Q_OBJECT
public:
    explicit RelatedTurbine(QWidget* parent = nullptr);
    ~RelatedTurbine() override;

    void setStock(const StockSearch& stock);
    void setCheckKind(int kind);
    void reLoaddpi();
    // The rows of the underlying `code` asked for; an answer for another stock than the one
    // shown last is dropped (a null code is taken as the current stock's).
    void onReturnData(const QList<RTdata>& rows, bool notFound, const QString& code = QString());
    void onRtnMarket(const QList<RTdata>& rows);

    // Tests: the settling interval of the scroll timer and the flash length.
    void setIntervals(int scrollSettleMs, int flashMs);

    RelatedTableView* table() const { return tableView; }
    RelatedModel* model() const { return relatedModel; }
    QCheckBox* kindBox(int i) const { return boxes[i]; }
    QLabel* titleLabel() const { return title; }
    QWidget* topBar() const { return bar; }
    int firstRow() const { return firstShowRow; }
    int visibleRows() const { return showRowCount; }

signals:
    void sigRequest(bool k1, bool k2, bool k3, bool k4, const QString& code);
    void sigCheck(bool k1, bool k2, bool k3, bool k4);
    void sigSubMarket(const std::vector<Market::Quote::InstrumentKey>& keys, const QMap<QString, RTdata>& rows);
    void sigUnsubMarket(bool isClear = false);
    void sigIshide(bool hide);
    void sigMouclick(const StockSearch& stock);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void clearData();
    void onCheckClicked();
    void onScrollTimeout();
    void onDoubleClicked(const QModelIndex& index);
    void countShowRows();
    void updateShowRows();
    void applyFonts();

    QCheckBox* boxes[4] = {};
    QLabel* caption = nullptr;
    QLabel* title = nullptr;
    QWidget* bar = nullptr;
    RelatedTableView* tableView = nullptr;
    RelatedModel* relatedModel = nullptr;
    RelatedDelagate* delegate = nullptr;
    QTimer* scrollTimer = nullptr;
    bool shown = false;
    int firstShowRow = 0;
    int showRowCount = 0;
    int settledRow = 0;
    int rowHeight = 0;
    int checkKind = 0;
    int settleMs = 300;
    QString askedCode; // the Hong Kong underlying last asked for; empty for other stocks
};
