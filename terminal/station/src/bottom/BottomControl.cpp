#include "bottom/BottomControl.h"

#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>

#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ResponseBottomIndex.h>
#include <SarvikCommon/ResponseJsonTemplate.h>

#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/LogMacros.h>

#include <QTimer>

#include <vector>

namespace {

const char* const kLogger = "";

// Market group of an index of the web list, by the instrument's exchange.
int groupOfExchange(int exchange)
{
    if (exchange == Market::Quote::SSE || exchange == Market::Quote::SZSE) return 1;
    if (exchange == Market::Quote::HKEX) return 2;
    return 3;
}

int exchangeOfName(const QString& text)
{
    return Utility::webExChangeToInt(text);
}

} // namespace

BottomControl::BottomControl(std::shared_ptr<BottomFeed> feed, int tickMs)
    : m_feed(feed ? std::move(feed) : BottomFeed::centre()), refreshTimer(new QTimer(this))
{
    qRegisterMetaType<StockIndex>("StockIndex");
    qRegisterMetaType<QList<StockIndex>>("QList<StockIndex>");
    m_pool.setMaxThreadCount(1);

    install(build());

    std::shared_ptr<Gate> gate = m_gate;
    m_loginSubscription = m_feed->onLoginState([gate, this](int level, int code, QString text) {
        std::lock_guard<std::mutex> guard(gate->mutex);
        if (gate->open) onLoadingStatus(level, code, text);
    });
    m_refreshSubscription = m_feed->onMarketRefresh([gate, this](int cmd) {
        std::lock_guard<std::mutex> guard(gate->mutex);
        if (gate->open) onDataRefresh(cmd);
    });

    connect(refreshTimer, SIGNAL(timeout()), this, SLOT(onTimeout()));
    refreshTimer->start(tickMs);
    refreshIndexValues();
}

BottomControl::~BottomControl()
{
    {
        std::lock_guard<std::mutex> guard(m_gate->mutex);
        m_gate->open = false;
    }
    m_loginSubscription.reset();
    m_refreshSubscription.reset();
    m_pool.waitForDone();
}

void BottomControl::waitIdle()
{
    m_pool.waitForDone();
}

void BottomControl::startTask(std::function<void()> task)
{
    m_pool.start(std::move(task));
}

BottomControl::Built BottomControl::build()
{
    Built out;
    BottomFeed::IndexAnswer answer;
    m_feed->indexList(answer);
    auto add = [&](const QString& code, int exchange, int group, bool webName) {
        const Market::Quote::InstrumentKey key = Utility::convertKey(code, exchange);
        BottomFeed::Instrument facts;
        if (!m_feed->instrument(key, facts)) {
            out.incomplete = true;
            return;
        }
        out.names[key] = QStringList{facts.name, facts.nameEn};
        StockIndex record;
        record.key = key;
        record.code = code;
        record.name = webName && LTranslater::lg == LTranslater::English ? facts.nameEn : facts.name;
        record.exchange = exchange;
        record.group = group;
        record.decimals = facts.decimals;
        out.groups[group].append(record);
    };
    if (answer.header.response_code == 0) {
        for (const ResponseBottomIndexItem& item : answer.data.item) {
            const int exchange = exchangeOfName(item.stock_info.exchange);
            add(item.stock_info.code, exchange, groupOfExchange(exchange), true);
        }
    } else {
        const IndexInfo info = SystemSingleton::getInstance()->getIndexInfo();
        for (auto group = info.indexMap.cbegin(); group != info.indexMap.cend(); ++group) {
            for (const IndexItem& entry : group.value()) {
                bool ok = false;
                int batch = entry.batchNo.toInt(&ok);
                if (!ok) batch = 0;
                add(entry.code, exchangeOfName(entry.exchange), batch, false);
            }
        }
    }
    return out;
}

void BottomControl::install(Built built)
{
    std::vector<Market::Quote::InstrumentKey> keys;
    {
        std::unique_lock<std::shared_mutex> guard(lock);
        // A rebuild keeps the values already shown for the indices it keeps.
        for (auto g = built.groups.begin(); g != built.groups.end(); ++g) {
            for (StockIndex& record : g.value()) {
                for (const QList<StockIndex>& old : groups) {
                    const int at = old.indexOf(record);
                    if (at < 0) continue;
                    record.lastText = old.at(at).lastText;
                    record.changeText = old.at(at).changeText;
                    record.percentText = old.at(at).percentText;
                    record.colourCode = old.at(at).colourCode;
                    break;
                }
            }
        }
        groups = std::move(built.groups);
        instrumentNames = std::move(built.names);
        for (const auto& entry : instrumentNames) keys.push_back(entry.first);
    }
    incomplete = built.incomplete;
    m_feed->setBottomIndex(keys);
}

void BottomControl::onTimeout()
{
    if (refreshCountdown > 0) {
        --refreshCountdown;
    } else {
        refreshCountdown = 3;
        startTask([this] { refreshIndexValues(); });
    }
    QList<StockIndex> list;
    {
        std::shared_lock<std::shared_mutex> guard(lock);
        if (groups.isEmpty()) return;
        if (!started) {
            // A locked ticker stays on its market; otherwise it starts at the first group.
            if (rotating || !groups.contains(currentGroup)) currentGroup = groups.firstKey();
            list = groups.value(currentGroup);
            started = true;
        } else if (rotating) {
            // The next group that exists, so a gap in the keys does not hide a group.
            auto next = groups.upperBound(currentGroup);
            if (next == groups.end()) next = groups.begin();
            currentGroup = next.key();
            list = next.value();
        } else {
            list = groups.value(currentGroup);
        }
    }
    emit dataChanged(list);
}

QList<StockIndex> BottomControl::groupAt(int comboIndex)
{
    std::shared_lock<std::shared_mutex> guard(lock);
    auto it = groups.constFind(comboIndex + 1);
    if (it == groups.constEnd()) return QList<StockIndex>();
    currentGroup = it.key();
    return it.value();
}

void BottomControl::setRotation(int comboIndex, bool rotate)
{
    std::shared_lock<std::shared_mutex> guard(lock);
    rotating = rotate;
    if (!rotate && groups.contains(comboIndex + 1)) currentGroup = comboIndex + 1;
}

QMap<int, QList<StockIndex>> BottomControl::groupsCopy() const
{
    std::shared_lock<std::shared_mutex> guard(lock);
    return groups;
}

void BottomControl::refreshIndexValues()
{
    BottomFeed::IndexAnswer answer;
    m_feed->indexList(answer);
    if (answer.header.response_code != 0) return;
    for (const ResponseBottomIndexItem& item : answer.data.item) {
        StockIndex probe;
        probe.code = item.stock_info.code;
        probe.exchange = exchangeOfName(item.stock_info.exchange);
        std::unique_lock<std::shared_mutex> guard(lock);
        // Every group that holds the index: a configured layout may list it twice.
        for (QList<StockIndex>& list : groups) {
            const int at = list.indexOf(probe);
            if (at < 0) continue;
            StockIndex& record = list[at];
            const double change = item.rise_and_fall_value;
            record.lastText = Utility::doubleToQString(item.last_px, record.decimals);
            record.changeText = Utility::doubleToQString(change, record.decimals);
            if (change > 0) record.changeText.prepend(QLatin1Char('+'));
            record.percentText = item.rise_and_fall_rate;
            record.colourCode = change > 0 ? 1 : change < 0 ? 2 : 0;
        }
    }
}

void BottomControl::onDataRefresh(int cmdType)
{
    QV_LOG_INFO(kLogger, "BottomControl::onDataRefresh   cmdType: %d", cmdType);
    int group = 0;
    if (cmdType == 5) group = 1;
    else if (cmdType == 6) group = 2;
    else if (cmdType == 7) group = 3;
    else return;
    QList<StockIndex> records;
    {
        std::shared_lock<std::shared_mutex> guard(lock);
        records = groups.value(group);
    }
    for (const StockIndex& record : records) {
        BottomFeed::Instrument facts;
        if (!m_feed->instrument(record.key, facts)) continue;
        applyQuote(record.key, facts.preClose, facts.preClose, facts.decimals, facts.name);
        QV_LOG_INFO(kLogger, "BottomControl::onDataRefresh   Refresh  Data");
    }
}

void BottomControl::applyQuote(const Market::Quote::InstrumentKey& key, double last, double reference, int decimals,
                               const QString& localName)
{
    std::unique_lock<std::shared_mutex> guard(lock);
    auto names = instrumentNames.find(key);
    if (names == instrumentNames.end()) return;
    QString lastText = Utility::doubleToQString(last, decimals);
    QString changeText = Utility::doubleToQString(last - reference, decimals);
    QString percentText = Utility::doubleToPercentage(last - reference, reference, decimals, QStringLiteral("%"));
    if (changeText.toDouble() > 0) {
        changeText.prepend(QLatin1Char('+'));
        percentText.prepend(QLatin1Char('+'));
    }
    int colour = Utility::PriceToColor(last, reference, decimals);
    if (lastText == QLatin1String("--")) {
        changeText = percentText = QStringLiteral("--");
        colour = 0;
    }
    // The same language as the web list's names, so a reset does not switch it.
    const QStringList& stored = names->second;
    QString name = stored.isEmpty() ? localName : stored.first();
    if (LTranslater::lg == LTranslater::English && stored.size() > 1 && !stored.at(1).isEmpty()) name = stored.at(1);
    for (QList<StockIndex>& list : groups) {
        for (StockIndex& record : list) {
            if (!Utility::compareInstrumentKey(record.key, key)) continue;
            record.code = QString::fromUtf8(key.code);
            record.name = name;
            record.exchange = key.exchange;
            record.lastText = lastText;
            record.changeText = changeText;
            record.percentText = percentText;
            record.colourCode = colour;
        }
    }
}

void BottomControl::onLoadingStatus(int level, int code, const QString&)
{
    // Level 0 code 0: the quote server accepted the login, or the instruments finished
    // loading. Either way the ticker starts again at the first group, and indices the
    // centre did not know at the last build are looked up again.
    if (level != 0 || code != 0) return;
    started = false;
    if (!incomplete || rebuilding.exchange(true)) return;
    startTask([this] {
        // The list and the look-ups here; the new groups are installed on the controller's
        // thread, which is where the centre is told of the ticker's instruments.
        Built built = build();
        QMetaObject::invokeMethod(
            this,
            [this, built]() mutable {
                install(std::move(built));
                startTask([this] {
                    refreshIndexValues();
                    rebuilding = false;
                });
            },
            Qt::QueuedConnection);
    });
}
