#include "bottom/BottomLinkSeletWidget.h"

#include "bottom/BottomLinkDelgate.h"
#include "bottom/BottomLinkModel.h"
#include "bottom/TcpChangedWindow.h"

#include <SarvikChartLib/CustomListView.h>

#include <QVBoxLayout>

BottomLinkSeletWidget::BottomLinkSeletWidget(std::shared_ptr<BottomFeed> feed, int switchLimitMs)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_switchLimitMs(switchLimitMs)
{
    if (!feed) feed = BottomFeed::centre();
    qRegisterMetaType<LinkData>("LinkData");
    qRegisterMetaType<QVector<LinkData>>("QVector<LinkData>");
    setFixedWidth(144);
    m_view = new CustomListView(this);
    m_view->setObjectName(QStringLiteral("linkSelectLsv"));
    m_view->setContentsMargins(1, 1, 1, 1);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view);
    m_model = new BottomLinkModel(this);
    m_delegate = new BottomLinkDelgate(this);
    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_channel = new LinkChannel(this);
    m_pendingName = m_channel->getCurrentName();

    connect(m_channel, &LinkChannel::sigDataBack, this, &BottomLinkSeletWidget::slotDataBack, Qt::QueuedConnection);
    connect(this, &BottomLinkSeletWidget::sigLinkQuote, m_channel, &LinkChannel::slotLinkquote, Qt::QueuedConnection);
    std::shared_ptr<Gate> gate = m_gate;
    m_loginSubscription = feed->onLoginState([gate, this](int level, int code, QString text) {
        std::lock_guard<std::mutex> guard(gate->mutex);
        if (gate->open) onLoginState(level, code, text);
    });
    connect(this, &BottomLinkSeletWidget::sigTcpClose, this, &BottomLinkSeletWidget::sloTcpClose, Qt::QueuedConnection);
    connect(m_view, &QAbstractItemView::clicked, this, &QWidget::close, Qt::DirectConnection);
    connect(m_view, &CustomListView::sendCurrentChanged, this, &BottomLinkSeletWidget::onRowChanged,
            Qt::DirectConnection);
}

BottomLinkSeletWidget::~BottomLinkSeletWidget()
{
    {
        std::lock_guard<std::mutex> guard(m_gate->mutex);
        m_gate->open = false;
    }
    m_loginSubscription.reset();
    delete m_notice;
}

void BottomLinkSeletWidget::reloadLinks()
{
    m_channel->getLinkData();
    if (m_pendingName.isEmpty()) return;
    const int row = m_channel->getCurrentIndex(m_pendingName);
    if (row >= 0) m_delegate->setMarkedRow(row);
    m_pendingName.clear();
}

void BottomLinkSeletWidget::fitToRows()
{
    setFixedSize(144, m_model->rowCount() * 24 + 2);
    emit sigShow();
}

void BottomLinkSeletWidget::slotDataBack(QVector<LinkData> rows)
{
    m_model->setRows(rows);
    for (const LinkData& row : rows) {
        if (row.isCurrent) {
            emit sigLinkChanged(row.linkState);
            break;
        }
    }
    if (m_firstList) {
        fitToRows();
        m_firstList = false;
    }
}

void BottomLinkSeletWidget::onRowChanged(const QModelIndex& current, const QModelIndex& previous)
{
    if (current.row() == previous.row()) return;
    m_delegate->setMarkedRow(current.row());
    emit sigLinkQuote(current.row());
    m_view->viewport()->update();
    if (!m_notice) {
        m_notice = new TcpChangedWindow();
        m_notice->setTimeLimit(m_switchLimitMs);
    }
    switchIdle = false;
    m_notice->exec();
    // The outcome, the time limit or the user's cancel ended the wait: a later drop of the
    // link may be reconnected by the bar again.
    switchIdle = true;
}

void BottomLinkSeletWidget::onLoginState(int level, int code, const QString&)
{
    const int state = level == 0 || level == -1 ? level : code == 101 ? level : 0;
    emit sigTcpClose(state);
}

void BottomLinkSeletWidget::sloTcpClose(int state)
{
    if (!m_notice || (state != 0 && state != -1 && state != 101)) return;
    switchIdle = true;
    m_notice->accept();
}
