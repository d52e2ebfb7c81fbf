#pragma once

#include "TradingBaseWidget.h"

#include <SarvikBLL/RtnAssetsData.h>

#include <QList>
#include <QMap>

#include <array>
#include <functional>

class CutormCombox;
class PropertyWidget;
class QLabel;
class QLineEdit;
class TotalAssets;

// The trading page's assets panel: the account totals in a chosen currency over one box per
// market, from the trading channel's assets map and the positions table's totals. GUI thread.
class AppAssetPanel : public TradingBaseWidget {
    Q_OBJECT
public:
    explicit AppAssetPanel(QWidget* parent = nullptr);

    void receiveStock(const StockSearch& stock, bool flag) override;
    // Hub state 3 (the trade link is gone): back to "--" at once.
    void receiveMessage(const QVariant& message) override;

    void reSetSize();
    int countHeight() const;
    void setOneColumn(bool one);
    void resetData();
    void refreshData();

    // Whether the trade session that sent an assets map is still the current one; a map that
    // was on its way when the session ended is dropped. Tests replace it.
    void setSessionCheck(std::function<bool()> check) { m_sessionOpen = std::move(check); }

    TotalAssets* totals() const { return m_total; }
    const QList<PropertyWidget*>& boxes() const { return m_boxes; }
    CutormCombox* currencyBox() const { return m_combo; }
    QLabel* caption() const { return m_caption; }

public slots:
    void slotRtnAssets(AssetsMap assets);
    void slotPosAssets(double hk, double us, double cn, double conversion, double todaypp, double posip, double hkt,
                       double ust, double cnt);
    // The channel's funds were answered again: its assets map as it now stands.
    void slotAssetsUpdated();

signals:
    void sigT0Count(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString prefix(int box) const;
    bool marginAccount() const;
    void applyPositionTotals();

    TotalAssets* m_total = nullptr;
    QList<PropertyWidget*> m_boxes;
    CutormCombox* m_combo = nullptr;
    QLabel* m_caption = nullptr;
    QLineEdit* m_edit = nullptr;
    int m_collapseWidth = -1;
    bool m_editPressed = false; // the left button went down on the currency edit
    AssetsMap m_assets;
    // False until the first map of the current session: totals computed before it would be
    // made of zeros and unknown rates.
    bool m_haveAssets = false;
    // The positions' last totals (hk, us, cn, conversion, todaypp, posip, hkt, ust, cnt) of the
    // current session: a new assets map is shown with them, never without.
    std::array<double, 9> m_positionTotals{};
    bool m_havePositionTotals = false;
    std::function<bool()> m_sessionOpen;
};
