#include "bottom/BottomLinkSeletWidget.h"

#include "bottom/BottomLinkDelgate.h"
#include "bottom/BottomLinkModel.h"
#include "bottom/TcpChangedWindow.h"

#include "settings/ShellNotice.h"

#include <SarvikChartLib/CustomListView.h>
#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/LogMacros.h>

#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// "failed" in a line's state column, and the notice of a failed switch ("%1" the chosen
// line, "%2" the line in use again).
constexpr int kFailedLineText = 9547;
constexpr int kSwitchFailedText = 9548;
} // namespace

BottomLinkSeletWidget::BottomLinkSeletWidget(std::shared_ptr<BottomFeed> feed, int switchLimitMs)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint),
      m_switchLimitMs(switchLimitMs),
      m_switchLimit(new QTimer(this))
{
    m_switchLimit->setSingleShot(true);
    connect(m_switchLimit, &QTimer::timeout, this, [this] {
        // While the notice still waits, its own limit (started with it) ends the wait.
        if (!m_pending || (m_notice && m_notice->isVisible())) return;
        m_pending = false;
        failSwitch(m_pendingChosen, m_pendingBefore, true);
    });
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
    setFixedSize(kWidth, m_model->rowCount() * 24 + 2);
    emit sigShow();
}

QString BottomLinkSeletWidget::lineName(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].linkName : QString();
}

void BottomLinkSeletWidget::markFailed(QVector<LinkData>& rows) const
{
    // The server's own word for a line (its load) says nothing of a line this terminal could
    // not reach.
    for (LinkData& row : rows)
        if (m_failedLines.contains(row.linkName)) row.stateText = LTranslater::getTranstext(kFailedLineText);
}

void BottomLinkSeletWidget::slotDataBack(QVector<LinkData> rows)
{
    m_rows = rows;
    markFailed(rows);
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
    // A switch still waiting for its line goes back, if at all, to the line that worked.
    const int before = m_pending ? m_pendingBefore : m_delegate->markedRow();
    const int chosen = current.row();
    m_delegate->setMarkedRow(chosen);
    m_pending = true;
    m_pendingChosen = chosen;
    m_pendingBefore = before;
    m_switchLimit->stop();
    if (m_switchLimitMs > 0) m_switchLimit->start(m_switchLimitMs);
    emit sigLinkQuote(chosen);
    m_view->viewport()->update();
    if (!m_notice) {
        m_notice = new TcpChangedWindow();
        m_notice->setTimeLimit(m_switchLimitMs);
    }
    switchIdle = false;
    const int result = m_notice->exec();
    // The outcome, the time limit or the user's cancel ended the wait: a later drop of the
    // link may be reconnected by the bar again.
    switchIdle = true;
    // A report ends the wait, a failed one too (the old line's drop comes first): the bar
    // tells it. Only the line's login settles the switch; until then its limit runs on.
    if (result == QDialog::Accepted || !m_pending) return;
    m_pending = false;
    m_switchLimit->stop();
    failSwitch(chosen, before, m_notice->timedOut());
}

void BottomLinkSeletWidget::failSwitch(int chosen, int before, bool timedOut)
{
    const QString chosenName = lineName(chosen);
    if (!chosenName.isEmpty() && !m_failedLines.contains(chosenName)) m_failedLines.append(chosenName);
    QVector<LinkData> rows = m_rows;
    // Not up within the limit, or the user gave up waiting: back to the line in use before,
    // and say so.
    const QString beforeName = lineName(before);
    if (timedOut)
        QV_LOG_WARN("", "quote line switch to \"%s\" failed: no login within the time limit; back to \"%s\"",
                    chosenName.toStdString().c_str(), beforeName.toStdString().c_str());
    else
        QV_LOG_INFO("", "quote line switch to \"%s\" cancelled; back to \"%s\"", chosenName.toStdString().c_str(),
                    beforeName.toStdString().c_str());
    if (before != chosen && before >= 0) {
        m_delegate->setMarkedRow(before);
        emit sigLinkQuote(before);
    }
    markFailed(rows);
    m_model->setRows(rows);
    if (!timedOut) return;  // the user's own cancel needs no word
    ShellNotice::show(nullptr, ShellNotice::fill(LTranslater::getTranstext(kSwitchFailedText), {chosenName, beforeName}),
                      "lineSwitchFailedNotice");
}

void BottomLinkSeletWidget::onLoginState(int level, int code, const QString&)
{
    const int state = level == 0 || level == -1 ? level : code == 101 ? level : 0;
    // Only a login puts the chosen line up; a report of another level (100, connecting) may
    // close the waiting notice as the outcome's, but the switch still waits for its line.
    // Queued ahead of the report below, so it is handled first.
    if (level == 0) QMetaObject::invokeMethod(this, [this] { noteLineUp(); }, Qt::QueuedConnection);
    emit sigTcpClose(state);
}

void BottomLinkSeletWidget::noteLineUp()
{
    if (!m_pending) return;
    // The chosen line is up: the switch stands.
    m_pending = false;
    m_switchLimit->stop();
    m_failedLines.removeAll(lineName(m_pendingChosen));
}

void BottomLinkSeletWidget::sloTcpClose(int state)
{
    if (!m_notice || (state != 0 && state != -1 && state != 101)) return;
    switchIdle = true;
    m_notice->accept();
}
