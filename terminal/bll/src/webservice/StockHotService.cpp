#include <SarvikBLL/StockHotService.h>

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/WebCall.h>

#include <SarvikCommon/ReceiveNewsData.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ReceiveStockInfoData.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SarvikCommon/SendNewsData.h>
#include <SarvikCommon/SendStockInfoData.h>

namespace {

template <typename Data, typename Element>
void fetchList(const QString& path, const Data& data, ResponseListDataTemplate<Element>& out)
{
    SystemSingleton* sys = SystemSingleton::getInstance();
    ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<Element>> response;
    WebCall::httpPost(sys->getHttpHost(), path, RequestJsonTemplate<SendNormalHeader, Data>(sys->getHeader(), data),
                      response);
    if (response.header.response_code == 0)
        out = response.data;
}

} // namespace

void StockHotService::GetStockInfo(int type, QString date, ResponseListDataTemplate<ReceiveStockInfoData>& stocks)
{
    SendStockInfoData d;
    d.type = type;
    d.date = date;
    fetchList(QStringLiteral("/TorvexStock/hot/getStockInfo"), d, stocks);
}

void StockHotService::GetNews(const QString& code, const QString& exchange, const QString& channel,
                              ResponseListDataTemplate<ReceiveNewsData>& news, int amount, int type)
{
    SendNewsData d;
    d.code = code;
    d.exchange = exchange;
    d.channel = channel;
    d.amount = amount;
    d.type = type;
    fetchList(QStringLiteral("/TorvexStock/hot/getHotSubject"), d, news);
}
