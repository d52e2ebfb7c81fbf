#include "GroupTimerWidget.h"

#include "TimerMainWidget.h"

#include <SharedGlobals/LTranslater.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

GroupTimerWidget::GroupTimerWidget(QWidget* parent) : BaseWidget(parent, true)
{
    for (std::size_t i = 0; i < charts.size(); ++i) {
        charts[i] = new TimerMainWidget(this);
        // The first chart starts active; its still empty stock asks for nothing.
        charts[i]->setActivate(i == 0);
        charts[i]->setGroupMode();
    }
    initMenu();
}

GroupTimerWidget::~GroupTimerWidget() = default;

void GroupTimerWidget::initMenu()
{
    followAction = new QAction(LTranslater::getTranstext(360), this);
    followAction->setCheckable(true);
    followAction->setChecked(true);
    connect(followAction, &QAction::triggered, this, [this] { followSelection = !followSelection; });
}

void GroupTimerWidget::setStock(const StockSearch& stock)
{
    charts[0]->setStock(stock);
}

void GroupTimerWidget::clearActive()
{
    for (TimerMainWidget* c : charts) c->setActivate(false);
}

void GroupTimerWidget::showInActiveChart(const StockSearch& stock)
{
    if (stock.kind != StockSearch::KindInstrument || stock.code.isEmpty()) return;
    for (TimerMainWidget* c : charts)
        if (c->isActive()) {
            c->setStock(stock);
            c->setFocus();
            return;
        }
}

void GroupTimerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = width() / 2;
    const int h = height() / 2;
    const QPoint at[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (std::size_t i = 0; i < charts.size(); ++i) {
        charts[i]->move(at[i]);
        charts[i]->setFixedSize(w, h);
    }
}

void GroupTimerWidget::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    clearActive();
    const QPoint pos = mapFromGlobal(QCursor::pos());
    TimerMainWidget* chosen = charts[3];
    for (std::size_t i = 0; i < 3; ++i)
        if (charts[i]->geometry().contains(pos)) {
            chosen = charts[i];
            break;
        }
    chosen->setActivate(true);
}

void GroupTimerWidget::ReceiveStockMessage(StockSearch e)
{
    if (e.kind != StockSearch::KindInstrument || !isVisible() || !followSelection) return;
    for (TimerMainWidget* c : charts)
        if (c->isActive()) {
            c->setStock(e);
            return;
        }
}

void GroupTimerWidget::contextMenuEvent(QContextMenuEvent* event)
{
    menu = new QMenu(nullptr);
    menu->addAction(followAction);
    menu->exec(event->globalPos());
    delete menu;
    menu = nullptr;
}

// A hidden window holds no subscription: its active chart lets go and takes up its stock
// again when the window shows.
void GroupTimerWidget::hideEvent(QHideEvent* event)
{
    BaseWidget::hideEvent(event);
    for (std::size_t i = 0; i < charts.size(); ++i)
        if (charts[i]->isActive()) {
            hiddenActive = int(i);
            charts[i]->setActivate(false);
        }
}

void GroupTimerWidget::showEvent(QShowEvent* event)
{
    BaseWidget::showEvent(event);
    if (hiddenActive < 0) return;
    charts[std::size_t(hiddenActive)]->setActivate(true);
    hiddenActive = -1;
}
