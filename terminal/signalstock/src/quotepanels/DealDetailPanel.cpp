#include "DealDetailPanel.h"

#include "DealDetailTableWidget.h"

#include <SarvikBLL/StockSearch.h>

#include <SharedGlobals/LTranslater.h>

#include <QGridLayout>
#include <QLabel>

DealDetailPanel::DealDetailPanel(QWidget* parent) : BaseWindow(parent)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("dealDetailContent"));
    auto* help = new QLabel(content);
    help->setObjectName(QStringLiteral("dealDetailHelp"));
    help->setText(QStringLiteral("Up/PageUp:") + LTranslater::getTranstext(276) + QStringLiteral(" Down/PageDown:") +
                  LTranslater::getTranstext(277) + QStringLiteral(" Home:") + LTranslater::getTranstext(278) +
                  QStringLiteral(" End:") + LTranslater::getTranstext(279) + QStringLiteral(" Esc:") +
                  LTranslater::getTranstext(280));
    help->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    help->setAlignment(Qt::AlignCenter);
    help->setFixedHeight(21);
    table = new DealDetailTableWidget();
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(help, 0, 0);
    grid->addWidget(table, 1, 0);
    content->setLayout(grid);
    setContentWidget(content);
    // The table takes the keys, not the first title button: set once it sits in the window.
    table->setFocus();
    resize(1450, 770);
    hideMin();
    showMaximized();
    setAllowUserResizable(true);
    connect(table, &DealDetailTableWidget::closeWidget, this, &DealDetailPanel::onClose);
}

void DealDetailPanel::setStock(const StockSearch& stock, DEAL_TYPE type)
{
    if (!stock.code.isEmpty()) {
        const QString head = QStringLiteral("%1 %2 ").arg(stock.code, stock.name);
        if (type == DEAL_TIMER)
            setTitle(head + LTranslater::getTranstext(281));
        else if (type == DEAL_TRANSACTION)
            setTitle(head + LTranslater::getTranstext(282));
    }
    table->update();
}

void DealDetailPanel::setChannel(DealDetailChannel* channel)
{
    table->setChannel(channel);
}

QString DealDetailPanel::title() const
{
    return m_titleLabel ? m_titleLabel->text() : QString();
}

void DealDetailPanel::onClose()
{
    table->releaseChannel();
    BaseWindow::onClose();
}

void DealDetailPanel::showEvent(QShowEvent* event)
{
    setFocusPolicy(Qt::StrongFocus);
    BaseWindow::showEvent(event);
    // Opened from the order book by a double click, the window would otherwise wait for a click
    // before the paging keys reach it. Queued: the window is mapped only after this event.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible()) return;
            raise();
            activateWindow();
            table->setFocus(Qt::ActiveWindowFocusReason);
        },
        Qt::QueuedConnection);
}
