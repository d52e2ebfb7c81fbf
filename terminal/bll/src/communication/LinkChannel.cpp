#include <SarvikBLL/communication/LinkChannel.h>

#include <SarvikBLL/IStockDataCenter.h>
#include <SarvikBLL/IWebServices.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/communication/CommunicationManager.h>

#include <QV/Base/Common/LogMacros.h>
#include <SharedGlobals/LTranslater.h>

namespace {

const char* const kLogger = "";

QString currentLinkName()
{
    IWebServices* web = IWebServices::instance();
    return web ? web->currentLinkName() : QString();
}

} // namespace

LinkChannel::LinkChannel(QObject* parent) : QObject(parent)
{
    qRegisterMetaType<QVector<LinkData>>();
    m_currentName = currentLinkName();
    if (LinkModelCache* cache = LocalMemoryCache::getInstance()->getLinkCache()) {
        m_links = cache->getAllLink();
        connect(cache, &LinkModelCache::linkChanged, this, &LinkChannel::linkChanged);
    }
}

QVector<LinkData> LinkChannel::rowsOf(QVector<LinkModel>& links) const
{
    const bool english = LTranslater::lg == LTranslater::English;
    QVector<LinkData> rows;
    rows.reserve(links.size());
    for (LinkModel& line : links) {
        LinkData row;
        row.linkName = english ? line.getLinekNameEn() : line.getLinekName();
        row.stateText = line.getDisplayState();
        row.linkState = line.getState();
        row.isCurrent = line.getLinekName() == m_currentName;
        rows.push_back(row);
    }
    return rows;
}

void LinkChannel::getLinkData()
{
    emit sigDataBack(rowsOf(m_links));
}

void LinkChannel::linkChanged(QVector<LinkModel> links)
{
    m_currentName = currentLinkName();
    emit sigDataBack(rowsOf(links));
}

int LinkChannel::getCurrentIndex(const QString& name)
{
    for (int i = 0; i < m_links.size(); ++i)
        if (m_links[i].getLinekName() == name) return i;
    return -1;
}

void LinkChannel::slotLinkquote(int index)
{
    if (index < 0 || index >= m_links.size()) {
        QV_LOG_ERROR(kLogger, "slotLinkquote: no line %d of %d, nothing switched", index, m_links.size());
        return;
    }
    IWebServices* web = IWebServices::instance();
    if (!web) {
        QV_LOG_ERROR(kLogger, "slotLinkquote: no system state to choose the line, nothing switched");
        return;
    }
    web->setQuoteServer(m_links[index].getLinekName());
    const std::string address = web->quoteServer().toUtf8().toStdString();
    if (address.empty()) {
        // Neither the line nor the configuration names a server: keep the link as it is.
        QV_LOG_ERROR(kLogger, "slotLinkquote: line %d has no quote-server address, nothing switched", index);
        return;
    }
    if (IStockDataCenter* centre = IStockDataCenter::instance()) {
        centre->tcpChanged(address);
        return;
    }
    // No data centre yet: the link is switched directly.
    bool restarted = false;
    CommunicationManager::getInstance().reConnection(address, restarted);
    QV_LOG_FATAL(kLogger, "tcpChanged Service Ip %s, State %d", address.c_str(), restarted ? 1 : 0);
}

bool LinkChannel::isConnection()
{
    if (IStockDataCenter* centre = IStockDataCenter::instance()) return centre->isConnection();
    return CommunicationManager::getInstance().isConnected();
}
