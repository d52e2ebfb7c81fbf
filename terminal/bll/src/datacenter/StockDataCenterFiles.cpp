// The centre's files: download with digest check, instrument records, index members, the
// block tree and the trading calendar.
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/StockSelfPriceBLL.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/BlockFile.h>
#include <SarvikBLL/datacenter/InstrumentFile.h>

#include <SarvikCore/WebBasisAPI.h>

#include <SharedGlobals/LTranslater.h>

#include <QV/Base/Common/LogMacros.h>

#include <QCryptographicHash>
#include <QFile>

#include <cstdio>
#include <cstring>
#include <QV/Base/Common/WallClock.h>

namespace {

const char* const kFilesLogger = "";
constexpr qint64 kMaxCalendarBytes = 16 * 1024 * 1024;
constexpr qint64 kMaxFileBytes = InstrumentFile::kMaxInflatedBytes + InstrumentFile::kHeaderSize;
constexpr int kDigestLength = 32;

QString fileText(int number)
{
    return LTranslater::getTranstext(number);
}

QByteArray displayName(int kind)
{
    return Utility::InstrumentFileTypeToQString(kind).toUtf8();
}

// A digest is exactly 32 hexadecimal digits, in either case.
bool readDigest(const QString& path, QByteArray& digest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != kDigestLength) return false;
    const QByteArray bytes = file.readAll();
    if (bytes.size() != kDigestLength) return false;
    for (char c : bytes) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    digest = bytes.toUpper();
    return true;
}

// Downloads into a temporary file beside the target; the caller checks it, then installs it.
bool download(const QString& url, const QString& part)
{
    QFile::remove(part);
    bool ok = false;
    WebBasisAPI::downFiledat(url, part, ok, QStringLiteral("application/json;charset=UTF-8"));
    if (!ok) QFile::remove(part);
    return ok;
}

bool installPart(const QString& part, const QString& target)
{
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0) return true;
    QFile::remove(part);
    return false;
}

Market::Quote::InstrumentKey keyOf(const Market::QuoteDef::QuoteInstrumentInfo& record)
{
    Market::Quote::InstrumentKey key;
    key.exchange = record.exchange();
    const std::string code = record.code();
    key.setCode(code.data(), code.size());
    return key;
}

bool isRepurchase(int exchange, const std::string& code)
{
    auto starts = [&code](const char* p) { return code.compare(0, std::strlen(p), p) == 0; };
    return (exchange == 5 && (starts("201") || starts("204"))) || (exchange == 6 && starts("13"));
}

int exchangeOfFileKind(int kind)
{
    switch (kind) {
    case 18: return 11;
    case 32: return 5;
    case 33: return 6;
    case 15: return 8;
    case 34: return 7;
    case 36: return 9;
    case 37: return 10;
    default: return 0;
    }
}

constexpr std::size_t kFileRuleAt = 136;
constexpr std::size_t kFileRuleRoom = 32;

} // namespace

QString StockDataCenter::dataDir() const
{
    return SettingSingleton::getInstance()->getDataDir();
}

QMap<int, int> StockDataCenter::lastFileResults()
{
    std::lock_guard<std::mutex> lock(m_resultMutex);
    return m_fileResults;
}

IndexMemberMap StockDataCenter::getIndexMembers()
{
    std::lock_guard<std::mutex> lock(m_indexMembersMutex);
    return m_indexMembers;
}

bool StockDataCenter::getFileMd5(const QString& path, const QByteArray& digest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file)) return false;
    return hash.result().toHex().toUpper() == digest.toUpper();
}

bool StockDataCenter::fetchDigest(const QString& url, const QString& digestPath)
{
    const QString part = digestPath + QStringLiteral(".part");
    if (!download(url, part)) return false;
    QByteArray digest;
    if (!readDigest(part, digest)) {
        QFile::remove(part);
        return false;
    }
    return installPart(part, digestPath);
}

bool StockDataCenter::tryDownLoadFile(const QString& url, const QString& path, const QString& digestPath,
                                      const QString& backupUrl)
{
    QByteArray expected;
    if (!readDigest(digestPath, expected)) return false;
    const QString part = path + QStringLiteral(".part");
    for (const QString& source : {url, backupUrl}) {
        if (!download(source, part)) continue;
        if (getFileMd5(part, expected)) return installPart(part, path);
        QV_LOG_ERROR(kFilesLogger, "StockDataCenter: %s does not match its digest", source.toUtf8().constData());
        QFile::remove(part);
    }
    return false;
}

StockDataCenter::FileResult StockDataCenter::bringUpToDate(int kind)
{
    // One download at a time: a refresh during the login's load must not share temporary files.
    std::lock_guard<std::mutex> serial(m_downloadMutex);
    SystemSingleton* sys = SystemSingleton::getInstance();
    const QString dir = dataDir();
    const QString digestName = InstrumentFile::digestFileName(kind);
    const QString dataName = InstrumentFile::dataFileName(kind);
    const QString digestPath = QStringLiteral("%1%2").arg(dir, digestName);
    const QString dataPath = QStringLiteral("%1%2").arg(dir, dataName);
    const QString primary = sys->getBasicInfoFileUrl();
    const QString backup = sys->getBasicInfoFileUrlIdc();

    QByteArray stored;
    const bool haveStored = readDigest(digestPath, stored);
    FileResult result = FileFailed;
    if (!fetchDigest(QStringLiteral("%1%2").arg(primary, digestName), digestPath) &&
        !fetchDigest(QStringLiteral("%1%2").arg(backup, digestName), digestPath)) {
        // Without a good digest a download could not be checked: the file in hand stays.
        QV_LOG_INFO(kFilesLogger, "Download %s failed!", displayName(kind).constData());
    } else {
        QByteArray fresh;
        if (!readDigest(digestPath, fresh)) {
            QV_LOG_INFO(kFilesLogger, "Read %s failed!", displayName(kind).constData());
        } else if (haveStored && stored == fresh && QFile::exists(dataPath) && getFileMd5(dataPath, fresh)) {
            result = FileCurrent;
        } else if (tryDownLoadFile(QStringLiteral("%1%2").arg(primary, dataName), dataPath, digestPath,
                                   QStringLiteral("%1%2").arg(backup, dataName))) {
            result = FileDownloaded;
        } else {
            QV_LOG_ERROR(kFilesLogger, "Download %s failed!", displayName(kind).constData());
        }
    }
    std::lock_guard<std::mutex> lock(m_resultMutex);
    m_fileResults[kind] = result;
    return result;
}

void StockDataCenter::downFile(bool progress)
{
    const QVector<int> kinds = SystemSingleton::getInstance()->getInstrumentFiles();
    {
        std::lock_guard<std::mutex> lock(m_resultMutex);
        m_fileResults.clear();
    }
    int count = 0;
    QVector<int> changed;
    for (int kind : kinds) {
        const FileResult r = bringUpToDate(kind);
        if (r == FileFailed) continue;
        if (progress) {
            sigDownloadProgress(++count);
        } else if (r == FileDownloaded) {
            changed.append(kind);
        }
    }
    if (progress) changed = kinds;
    loadFile(progress, changed);
}

void StockDataCenter::downOneFile(int kind)
{
    QV_LOG_INFO(kFilesLogger, "downOneFile Type %d", kind);
    // The same digest check as every download, so a bad file never replaces the good one.
    if (bringUpToDate(kind) == FileFailed) return;
    if (kind == 6) {
        loadCalendar(false);
        m_calendarStale = false;
    }
}

void StockDataCenter::loadFile(bool first, QVector<int>& kinds)
{
    std::lock_guard<std::mutex> serial(m_loadMutex);
    QV_LOG_INFO(kFilesLogger, "StockDataCenter::loadFile files size %d", kinds.size());
    if (!kinds.isEmpty()) {
        if (!first && !kinds.contains(6)) kinds.append(6);
        {
            std::map<Key, SelfPriceEntry> prices;
            if (StockSelfPriceBLL* table = LocalMemoryCache::getInstance()->getStockSelfPriceBLL()) {
                for (const selfPriceStruct& row : table->getAllSelfPrice()) {
                    SelfPriceEntry e{row.code, row.exchange, row.price, row.number};
                    prices[Utility::convertKey(row.code, row.exchange)] = e;
                }
            }
            QWriteLocker lock(&m_selfPriceLock);
            m_selfPrices.swap(prices);
        }
        loadCalendar(first);
        // At login every model is built anew: aside, then swapped in whole.
        std::map<Key, boost::shared_ptr<StockInformation>> aside;
        for (int kind : kinds) {
            if (kind == 32 || kind == 33) setMarketInitStatus(Market::Quote::SSE, false);
            else if (kind == 34) setMarketInitStatus(Market::Quote::HKEX, false);
            else if (kind == 36 || kind == 37) setMarketInitStatus(Market::Quote::NYSE, false);
            // Singapore's list names the stocks the order system trades there; its market has
            // no pages, so no refresh state either.
            else if (kind != 15) continue;
            loadContractsEx(kind, first, first ? &aside : nullptr);
        }
        if (first) {
            std::unique_lock<std::shared_mutex> lock(m_instrumentLock);
            m_instruments.swap(aside);
        }
        aside.clear();
        // After the records, so the pruning sees every instrument of this load.
        if (kinds.contains(7)) runBeside([this, first] { loadBlocksEx(first); });
    }
    if (first) {
        StockSearchCache::getInstance()->Initialize();
        // Waited for before the ready message, so it runs here.
        if (OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache()) cache->loadData();
        runBeside([] {
            if (OverlyingStockCache* cache = LocalMemoryCache::getInstance()->getOverlyingStockCache()) cache->intit();
        });
        sigLoadMessage(0, 0, QString());
    } else if (!kinds.isEmpty()) {
        StockSearchCache::getInstance()->ReInitialize(std::vector<int>(kinds.begin(), kinds.end()));
        runBeside([] {
            LocalMemoryCache* caches = LocalMemoryCache::getInstance();
            if (OptionStockCache* cache = caches->getOptionStockCache()) cache->sendReloadData();
            if (OverlyingStockCache* cache = caches->getOverlyingStockCache()) cache->intit();
        });
        SendBasicInfoRefresh(kinds);
        QV_LOG_INFO(kFilesLogger, "ReInitialize end");
    }
}

void StockDataCenter::loadContractsEx(int kind, bool first, std::map<Key, boost::shared_ptr<StockInformation>>* aside)
{
    const QString name = Utility::InstrumentFileTypeToQString(kind);
    if (first) sigLoadMessage(1, 0, QStringLiteral("加载%1").arg(name));
    std::string bytes;
    const QString path = QStringLiteral("%1%2").arg(dataDir(), InstrumentFile::dataFileName(kind));
    if (!InstrumentFile::readWholeFile(path, bytes, kMaxFileBytes)) return;
    InstrumentFileHeader header;
    std::string body;
    const InstrumentFile::Result decoded =
        InstrumentFile::decode(bytes.data(), bytes.size(), InstrumentFile::kInstrumentRecordSize, header, body);
    bytes.clear();
    bytes.shrink_to_fit();
    if (decoded != InstrumentFile::Ok) {
        QV_LOG_ERROR(kFilesLogger, "StockDataCenter: %s not loaded (%d)", name.toUtf8().constData(), static_cast<int>(decoded));
        if (first && decoded == InstrumentFile::InflateFailed) sigLoadMessage(1, 0, QStringLiteral("解压%1失败").arg(name));
        if (first && decoded == InstrumentFile::LengthMismatch) sigLoadMessage(1, 0, QStringLiteral("加载%1失败").arg(name));
        return;
    }
    loadInstrumentRecords(kind, header, body, aside);
}

void StockDataCenter::loadInstrumentRecords(int kind, const InstrumentFileHeader& header, const std::string& body,
                                            std::map<Key, boost::shared_ptr<StockInformation>>* aside)
{
    int date = 0, startTime = 0, endTime = 999999999;
    calcCloseTimeLocked(kind, date, startTime, endTime, true);
    std::map<Key, SelfPriceEntry> prices;
    {
        QReadLocker lock(&m_selfPriceLock);
        prices = m_selfPrices;
    }
    QMap<QString, int> anPan;
    {
        QReadLocker lock(&m_anPanLock);
        anPan = m_anPanCodes;
    }
    // Refresh: the models held now; known ones only get their new record.
    std::map<Key, boost::shared_ptr<StockInformation>> held;
    if (!aside) {
        std::shared_lock<std::shared_mutex> lock(m_instrumentLock);
        held = m_instruments;
    }
    std::map<Key, boost::shared_ptr<StockInformation>>& known = aside ? *aside : held;
    std::map<Key, boost::shared_ptr<StockInformation>> fresh;
    const bool english = LTranslater::lg == LTranslater::English;
    QByteArray optionCodes;
    // The Hong Kong file's derivatives, by underlying: replaces the map in use once the file is in.
    RelatedMap related;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs());
    {
        QReadLocker calendarLock(&m_calendarLock);
        for (std::int32_t i = 0; i < header.recordCount; ++i) {
            Market::QuoteDef::QuoteInstrumentInfo record;
            InstrumentFile::instrumentRecord(body, header, i, record);
            if (english) InstrumentFile::useEnglishName(record);
            const Key key = keyOf(record);
            const std::string code = record.code();
            auto held = known.find(key);
            auto added = held == known.end() ? fresh.find(key) : fresh.end();
            if (held != known.end()) {
                held->second->setQuoteInstrumentInfo(record);
            } else if (added != fresh.end()) {
                added->second->setQuoteInstrumentInfo(record);
            } else {
                auto model = boost::shared_ptr<StockInformation>(new StockInformation());
                model->tradingDate = date;
                model->tradeStartTime = startTime;
                model->tradeEndTime = endTime;
                auto price = prices.find(key);
                if (price != prices.end()) model->setSelfData(price->second.price, price->second.quantity);
                const TradingSessionEx* line =
                    findTradeTimeLine(m_calendar, key.exchange, record.getText(kFileRuleAt, kFileRuleRoom), code);
                if (line && !line->minuteStarts.empty())
                    model->lastListRequestTime =
                        Utility::IntToQDateTime(line->minuteStarts.front().date, line->minuteStarts.front().time);
                else
                    model->lastListRequestTime = now;
                model->instrumentKind = isRepurchase(key.exchange, code) ? 5 : 1;
                model->setQuoteInstrumentInfo(record);
                model->isGreyMarket = key.exchange == Market::Quote::HKEX &&
                                      anPan.value(QString::fromStdString(code), -1) == Market::Quote::HKEX;
                fresh.emplace(key, model);
            }
            if (kind == 34 && !record.underlyingCode().empty()) {
                RTdata row;
                loadRelatedData(related, row, record);
            }
            if ((kind == 36 || kind == 37) && code.find('@') != std::string::npos) {
                optionCodes += QByteArray::fromStdString(code);
                optionCodes += '|';
            }
        }
    }
    if (aside) {
        for (auto& entry : fresh) (*aside)[entry.first] = entry.second;
    } else {
        std::unique_lock<std::shared_mutex> lock(m_instrumentLock);
        for (auto& entry : fresh) m_instruments.emplace(entry.first, entry.second);
    }
    if (kind == 34) {
        {
            std::lock_guard<std::mutex> lock(m_relatedMutex);
            m_related = related;
        }
        StockSearchCache::getInstance()->setRelatedMap(related);
    }
    if (!optionCodes.isEmpty()) QV_LOG_INFO(kFilesLogger, "StockDataCenter::US QIQUAN = %s", optionCodes.constData());
}

void StockDataCenter::loadCalendar(bool progress)
{
    if (progress) sigLoadMessage(1, 0, fileText(104));
    std::string text;
    InstrumentFile::readWholeFile(QStringLiteral("%1%2").arg(dataDir(), InstrumentFile::dataFileName(6)), text,
                                  kMaxCalendarBytes);
    installCalendar(text);
}

void StockDataCenter::installCalendar(const std::string& text)
{
    std::vector<TradingSession> lines;
    parseTradingCalendar(text, lines);
    TradingCalendarList calendar;
    calendar.reserve(lines.size());
    for (const TradingSession& s : lines) calendar.push_back(boost::shared_ptr<TradingSessionEx>(new TradingSessionEx(s)));
    QMap<QString, int> anPan;
    for (const auto& line : calendar) {
        if (!line->code.empty() || line->periods.empty()) anPan[QString::fromStdString(line->code)] = line->exchange;
    }
    {
        QWriteLocker lock(&m_calendarLock);
        m_calendar.swap(calendar);
    }
    {
        QWriteLocker lock(&m_anPanLock);
        m_anPanCodes.swap(anPan);
    }
    sigCalendarLoaded();
}

void StockDataCenter::loadBlocksEx(bool progress)
{
    auto say = [this, progress](const QString& text) {
        if (progress) sigLoadMessage(1, 0, text);
    };
    say(fileText(101));
    std::string bytes;
    if (!InstrumentFile::readWholeFile(QStringLiteral("%1%2").arg(dataDir(), InstrumentFile::dataFileName(7)), bytes,
                                       kMaxFileBytes))
        return;
    std::string json;
    switch (BlockFile::decode(bytes.data(), bytes.size(), json)) {
    case BlockFile::Ok: break;
    case BlockFile::BadSize: say(QStringLiteral("加载板块信息失败")); return;
    case BlockFile::InflateFailed: say(fileText(103)); return;
    case BlockFile::LengthMismatch: say(fileText(102)); return;
    }
    bytes.clear();
    std::shared_ptr<BlockItem> root =
        BlockFile::parse(BlockFile::keepGbkEncodable(json), LTranslater::lg == LTranslater::English);
    if (!root) {
        // A broken file keeps the tree the pages already have.
        QV_LOG_ERROR(kFilesLogger, "StockDataCenter: the block file is not valid JSON; the previous blocks stay");
        return;
    }
    // Pruned before it is published: readers see the old tree or the finished new one.
    for (const auto& child : root->m_Childs) disposeBlock(child);
    QWriteLocker lock(&m_blockLock);
    m_blockRoot = root;
}

void StockDataCenter::disposeBlock(std::shared_ptr<BlockItem> block)
{
    if (!block) return;
    if (!block->m_Childs.empty()) {
        for (const auto& child : block->m_Childs) disposeBlock(child);
        return;
    }
    if (block->m_Contracts.empty()) return;
    std::vector<Key> kept;
    {
        std::shared_lock<std::shared_mutex> lock(m_instrumentLock);
        for (const Key& key : block->m_Contracts) {
            if (m_instruments.count(key)) kept.push_back(key);
        }
    }
    block->m_Contracts.swap(kept);
}

void StockDataCenter::downIndexMent()
{
    for (int kind : {38, 39, 40}) bringUpToDate(kind);
    for (int kind : {38, 39, 40}) loadIndexMent(kind);
    const IndexMemberMap current = getIndexMembers();
    StockSearchCache::IndexMembers members;
    for (auto kind = current.begin(); kind != current.end(); ++kind) {
        auto& byIndex = members[kind.key()];
        for (auto index = kind.value().begin(); index != kind.value().end(); ++index) {
            auto& list = byIndex[index.key()];
            for (const auto& member : index.value()) list.emplace_back(member.first, member.second);
        }
    }
    StockSearchCache::getInstance()->neatenIndex(members);
    sigIndexMentLoaded();
}

void StockDataCenter::loadIndexMent(int kind)
{
    std::string bytes;
    if (!InstrumentFile::readWholeFile(QStringLiteral("%1%2").arg(dataDir(), InstrumentFile::dataFileName(kind)),
                                       bytes, kMaxFileBytes))
        return;
    InstrumentFileHeader header;
    std::string body;
    const auto r = InstrumentFile::decode(bytes.data(), bytes.size(), InstrumentFile::kIndexMemberRecordSize, header, body);
    if (r != InstrumentFile::Ok) {
        // The members of the last good file stay.
        QV_LOG_ERROR(kFilesLogger, "StockDataCenter: index members of kind %d not loaded (%d)", kind, static_cast<int>(r));
        return;
    }
    QMap<QString, QList<QPair<Key, QString>>> byIndex;
    for (const IndexMemberRecord& m : InstrumentFile::indexMembers(body, header)) {
        byIndex[QString::fromStdString(m.indexCode)].append(
            qMakePair(Utility::convertKey(QString::fromStdString(m.memberCode), m.exchange),
                      QString::fromStdString(m.memberName)));
    }
    std::lock_guard<std::mutex> lock(m_indexMembersMutex);
    m_indexMembers[kind] = byIndex;
}

void StockDataCenter::getInstrumentTime(const Key& key, std::vector<QDateTime>& out)
{
    out.clear();
    const auto model = getStock(key);
    if (!model) return;
    const auto record = model->getInstrumentInfo();
    std::vector<TradingTimePoint> points;
    {
        QReadLocker lock(&m_calendarLock);
        if (getTradeTimeList(m_calendar, record.exchange(), record.getText(kFileRuleAt, kFileRuleRoom), record.code(), points) != 0)
            return;
    }
    out.reserve(points.size());
    for (const TradingTimePoint& p : points) out.push_back(Utility::IntToQDateTime(p.date, p.time));
}

bool StockDataCenter::calcCloseTimeLocked(int kind, int& date, int& startTime, int& endTime, bool kindIsFile)
{
    QReadLocker lock(&m_calendarLock);
    return calcCloseTime(kind, date, startTime, endTime, kindIsFile);
}

bool StockDataCenter::calcCloseTime(int kind, int& date, int& startTime, int& endTime, bool kindIsFile)
{
    const int exchange = kindIsFile ? exchangeOfFileKind(kind) : kind;
    for (const auto& line : m_calendar) {
        if (line->exchange != exchange) continue;
        if (line->periods.empty()) return false;
        date = line->periods.front().startDate;
        startTime = line->periods.front().startTime;
        endTime = line->periods.back().endTime;
        return true;
    }
    return false;
}
