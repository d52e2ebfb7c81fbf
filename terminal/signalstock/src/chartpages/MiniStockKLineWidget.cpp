#include <SarvikSignalStock/MiniStockKLineWidget.h>

#include "QuoteRightText.h"

#include <SarvikSignalStock/KLineMainController.h>

#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <KLineViewKit/KLinePanal.h>
#include <KLineViewKit/TimeThumb.h>

#include <QGridLayout>
#include <QKeyEvent>
#include <QWheelEvent>

#include <map>

MiniStockKLineWidget::MiniStockKLineWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_thumb = new TimeThumb(this);
    m_pannal = new KLinePanal(this);
    m_pannal->setRedisUp(Utility::getRedisUp());
    m_controller = new KLineMainController(this);
    m_controller->setStockRight(-1);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setRowStretch(0, 1);
    grid->addWidget(m_pannal, 0, 0);
    grid->addWidget(m_thumb, 1, 0, Qt::AlignBottom);
    connect(m_thumb, &TimeThumb::sendComplateArg, m_pannal, &KLinePanal::getThreadDrawCompalteArge);
    connect(m_thumb, &TimeThumb::senDynamicTime, m_controller, &KLineMainController::dyLoadData);
    connect(m_pannal, &KLinePanal::sendDynamicTime, this, &MiniStockKLineWidget::timeDynamicTime);
    connect(m_controller, &KLineMainController::sendClearUI, this, &MiniStockKLineWidget::clearUI);
    connect(m_controller, &KLineMainController::sendDyTimeList, this, &MiniStockKLineWidget::getDyTimeList);
    connect(m_controller, &KLineMainController::sendInitTimeList, this, &MiniStockKLineWidget::getInitTimeList);
    m_powerConnection = StockDataCenter::getInstance()->sigPowerChange.connect([this](int code) { powerChanged(code); });
}

MiniStockKLineWidget::~MiniStockKLineWidget()
{
    m_powerConnection.disconnect();
}

void MiniStockKLineWidget::CustomEvent(StockSearch s)
{
    if (s.kind != 0) return;
    m_pannal->SetPText(quoteRightText(s));
    if (!s.code.isNull() && !s.code.isEmpty()) {
        m_stock = s;
        m_controller->setCurrentStock(s);
    }
}

void MiniStockKLineWidget::setActive(bool active)
{
    if (!active) m_controller->unSubCurrentStock();
}

void MiniStockKLineWidget::klineTypeChanged(KLineType t)
{
    m_controller->setStockType(t);
    m_thumb->setStockType(StockType(t.stockType));
}

void MiniStockKLineWidget::clearUI()
{
    m_thumb->clearUI();
    m_pannal->clearUI();
}

void MiniStockKLineWidget::timeDynamicTime(const QDateTime& time, int count)
{
    m_count = count;
    m_time = time;
    QMap<QDateTime, KLineData> bars;
    m_controller->getCurrentMap(time, count, bars);
    m_pannal->setKLineData(bars);
    QList<MapTargetData> target;
    m_controller->getTarget(TargetTypeEnum(m_targetType), time, count, target);
    m_pannal->setTargetData(target);
}

void MiniStockKLineWidget::getDyTimeList(const QList<QDateTime>& times)
{
    m_thumb->addStockTime(times);
}

void MiniStockKLineWidget::getInitTimeList(const QList<QDateTime>& times)
{
    std::map<QDateTime, int> map;
    for (const QDateTime& t : times) map[t] = 0;
    m_thumb->setStockTimeMap(map);
}

void MiniStockKLineWidget::powerChanged(int code)
{
    if ((code == 2 || code == 4) && !m_stock.code.isEmpty()) CustomEvent(m_stock);
}

void MiniStockKLineWidget::wheelEvent(QWheelEvent* event)
{
    QWidget::wheelEvent(event);
    if (event->angleDelta().y() > 0)
        m_thumb->zoomOut();
    else
        m_thumb->zoomIn();
}

void MiniStockKLineWidget::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Up: m_thumb->zoomOut(); return;
    case Qt::Key_Down: m_thumb->zoomIn(); return;
    case Qt::Key_Left: m_thumb->moveLeft(); break;
    case Qt::Key_Right: m_thumb->moveRight(); break;
    default: return;
    }
    if (!m_isCross) {
        m_isCross = true;
        m_pannal->setCross(true);
    }
}

void MiniStockKLineWidget::enterEvent(QEvent*)
{
    setFocus();
    m_thumb->setShowFill(true);
}

void MiniStockKLineWidget::mouseMoveEvent(QMouseEvent*)
{
    setFocus();
    m_thumb->setShowFill(true);
}

void MiniStockKLineWidget::leaveEvent(QEvent*)
{
    m_thumb->setShowFill(false);
}

void MiniStockKLineWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    m_isCross = !m_isCross;
    m_pannal->setCross(m_isCross);
}
