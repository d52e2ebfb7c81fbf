#include "GroupTimerWindow.h"

#include "GroupTimerWidget.h"

#include <SarvikBLL/StockSearchCache.h>
#include <SarvikChartLib/AppSprit.h>
#include <SarvikChartLib/CompleterLine.h>

#include <SharedGlobals/LTranslater.h>

#include <QKeyEvent>

GroupTimerWindow::GroupTimerWindow() : BaseWindow(nullptr)
{
    groupWidget = new GroupTimerWidget(this);
    setMinimumHeight(823);
    setMinimumWidth(900);
    setContentWidget(groupWidget);
    setTitle(LTranslater::getTranstext(361));
    entry = new CompleterLine(groupWidget);
    entry->setObjectName(QStringLiteral("groupCodeEntry"));
    entry->setFixedWidth(260);
    entry->setLockShow(false);
    entry->hide();
    connect(entry, &CompleterLine::sigStockChange, this, [this](CompleterStock s) { entryChosen(s); });
}

void GroupTimerWindow::setStock(const StockSearch& stock)
{
    groupWidget->setStock(stock);
}

bool GroupTimerWindow::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) keepOwnKeys(true);
    if (event->type() == QEvent::WindowDeactivate) keepOwnKeys(false);
    return BaseWindow::event(event);
}

// While set, the terminal's key routing leaves typed letters and digits to this window.
void GroupTimerWindow::keepOwnKeys(bool own)
{
    if (auto* app = qobject_cast<AppSprit*>(QCoreApplication::instance())) app->setExternalInput(own);
}

void GroupTimerWindow::keyPressEvent(QKeyEvent* event)
{
    BaseWindow::keyPressEvent(event);
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        if (entry->isVisible())
            closeEntry();
        else
            onClose();
        return;
    }
    const bool typing = (key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z);
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (typing && (mods == Qt::NoModifier || mods == Qt::ShiftModifier) && !event->text().isEmpty())
        openEntry(event->text());
}

void GroupTimerWindow::openEntry(const QString& typed)
{
    entry->move((groupWidget->width() - entry->width()) / 2, 4);
    entry->show();
    entry->raise();
    entry->SetLineEditFocus();
    entry->setLineText(typed);
}

void GroupTimerWindow::closeEntry()
{
    entry->setLineText(QString());
    entry->hide();
    // The entry's focus-out gave the keys back to the terminal: the window still keeps them.
    if (isActiveWindow()) keepOwnKeys(true);
}

void GroupTimerWindow::entryChosen(const CompleterStock& chosen)
{
    StockSearch stock = StockSearchCache::getInstance()->quickGet(chosen.code, chosen.exchange);
    if (stock.kind != StockSearch::KindInstrument && chosen.id >= 0) {
        // An instrument the completer's index knows and the cache does not (yet).
        stock = StockSearch();
        stock.kind = StockSearch::KindInstrument;
        stock.code = chosen.code;
        stock.exchange = chosen.exchange;
        stock.name = chosen.name;
    }
    stock.target = 1;
    closeEntry();
    groupWidget->showInActiveChart(stock);
}
