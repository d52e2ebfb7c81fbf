#include "ModifyWindows.h"

#include "AppConditionWidget.h"
#include "AppEntrustWidget.h"
#include "ModifyWidget.h"

void installModifyWindows()
{
    AppEntrustWidget::setModifyFactory([](AppEntrustWidget* page, const AppEntrustWidget::ModifyRequest& r) -> QWidget* {
        auto* window = new ModifyWidget(r.slot, r.title, 0);
        window->setLoanKind(3);
        QObject::connect(window, &TradeWidget::sigLogin, page, &AppEntrustWidget::sigLogin);
        QObject::connect(window, &TradeWidget::sigShowStockLoan, page,
                         QOverload<StockSearch, bool>::of(&AppEntrustWidget::sigShowStockLoan));
        // The change goes back to the table, which sends it; the window closes.
        QObject::connect(window, &ModifyWidget::sigChangeOrder, page,
                         [page, window](int quantity, double price, int status, QString orderId) {
                             window->close();
                             page->slotModifyConfirmed(quantity, price, status, orderId);
                         });
        const TradeEntrustNodeData& o = r.order;
        window->loadStock(r.stock);
        window->setStockName(o.orderTypeText);
        window->setOrderData(r.price, o.tradedAmount, o.side, o.openClose, int(o.volume), int(o.tradedVolume),
                             o.orderId, o.status);
        window->adjustWidth();
        return window;
    });
    AppConditionWidget::setModifyFactory(
        [](AppConditionWidget* page, const AppConditionWidget::ModifyRequest& r) -> QWidget* {
            // A condition order's change is sent from the window itself.
            auto* window = new ModifyWidget(27, r.title, r.conditionKind);
            window->setLoanKind(3);
            QObject::connect(window, &TradeWidget::sigLogin, page, &AppConditionWidget::sigLogin);
            QObject::connect(window, &TradeWidget::sigShowStockLoan, page,
                             QOverload<StockSearch, bool>::of(&AppConditionWidget::sigShowStockLoan));
            const TradeConditionNodeData& o = r.order;
            window->loadStock(r.stock);
            window->setOrderData(o.price, 0, o.side, o.openClose, o.volume, 0, o.conditionOrderId, 0);
            window->setPriceView(o.endTimeText, r.value);
            window->adjustWidth();
            return window;
        });
}
