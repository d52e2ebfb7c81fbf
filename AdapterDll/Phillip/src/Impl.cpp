#include "Impl.h"

#include <QV/Base/Common/LogMacros.h>
#include <QV/Base/Common/UTC.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <future>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {
namespace {

const char kTopicPrefix[] = "\\RealTime\\PFeeder\\";
const char kFieldList[] =
    "{\"fids\":[\"P1\",\"P2\",\"P3\",\"P5\",\"P6\",\"P400\",\"P410\",\"P7\",\"P8\",\"P9\",\"P10\",\"P11\",\"P12\",\"P13\","
    "\"P14\",\"P15\",\"P16\",\"P17\",\"P18\",\"P19\",\"P20\",\"P21\",\"P22\",\"P23\",\"P24\",\"P25\",\"P26\",\"P27\","
    "\"P28\",\"P29\",\"P30\",\"P31\",\"P54\",\"P55\",\"P56\",\"P57\",\"P58\",\"P59\",\"P60\",\"P61\",\"P62\",\"P63\","
    "\"P64\",\"P65\",\"P66\",\"P67\",\"P68\",\"P69\",\"P70\",\"P71\",\"P72\",\"P73\",\"P74\",\"P75\",\"P76\",\"P77\","
    "\"P78\",\"P79\",\"P80\",\"P81\",\"P82\",\"P83\",\"P84\",\"P85\",\"P86\",\"P87\",\"P88\",\"P89\",\"P90\",\"P91\","
    "\"P92\",\"P93\",\"P94\",\"P95\",\"P96\",\"P97\",\"P98\",\"P99\",\"P100\",\"P101\",\"P102\",\"P103\",\"P104\","
    "\"P105\",\"P106\",\"P107\",\"P108\",\"P109\",\"P110\",\"P111\",\"P112\",\"P113\",\"P114\",\"P115\",\"P116\","
    "\"P117\",\"P118\",\"P119\",\"P120\",\"P121\",\"P122\",\"P123\",\"P124\",\"P125\",\"P126\",\"P127\",\"P128\","
    "\"P129\",\"P130\",\"P131\",\"P132\",\"P133\",\"P150\",\"P151\",\"P152\",\"P153\",\"P154\",\"P160\",\"P161\","
    "\"P162\",\"P163\",\"P164\",\"P170\",\"P171\",\"P172\",\"P173\",\"P174\",\"P180\",\"P181\",\"P182\",\"P183\","
    "\"P184\"]}";

// The list file is the user's; its size is bounded so a wrong name cannot flood memory.
constexpr std::size_t kMaxListLine = 1024;
constexpr std::size_t kMaxListLines = 200000;
constexpr std::size_t kMaxTopicName = 1024;

// Recorded text is written in blocks: the writer is woken once per pause (or once the text
// waiting reaches the block size), not once per message. stop writes what is left.
constexpr std::chrono::milliseconds kFlushPause{5};
constexpr std::size_t kFlushBlock = 256 * 1024;

// Room for `need` more bytes at the end of the used part of `text`, which grows by doubling
// and keeps its size between messages (no per-field allocation or bounds bookkeeping).
inline char* textTail(std::string& text, std::size_t& used, std::size_t need)
{
    if (text.size() - used < need) text.resize(std::max(text.size() * 2, used + need + 4096));
    char* at = &text[used];
    used += need;
    return at;
}

inline void putText(std::string& text, std::size_t& used, const char* from, std::size_t length)
{
    if (length) std::memcpy(textTail(text, used, length), from, length);
}

// Identifiers and values are a few bytes: two overlapping fixed-size moves (which compile to
// plain loads and stores) instead of a library call per piece; never reads past the source.
inline void copyShort(char* to, const char* from, std::size_t length)
{
    if (length >= 8) {
        if (length > 16) {
            std::memcpy(to, from, length);
            return;
        }
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + length - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + length - 8, &b, 8);
    } else if (length >= 4) {
        uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + length - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + length - 4, &b, 4);
    } else if (length >= 2) {
        uint16_t a, b;
        std::memcpy(&a, from, 2);
        std::memcpy(&b, from + length - 2, 2);
        std::memcpy(to, &a, 2);
        std::memcpy(to + length - 2, &b, 2);
    } else if (length == 1) {
        *to = *from;
    }
}

template <std::size_t N>
inline void putLiteral(std::string& text, std::size_t& used, const char (&literal)[N])
{
    putText(text, used, literal, N - 1);
}

// The decimal digits of `v`, as std::to_string writes them.
inline void putInteger(std::string& text, std::size_t& used, int64_t v)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    uint64_t magnitude = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (v < 0) *--at = '-';
    putText(text, used, at, static_cast<std::size_t>(end - at));
}

std::vector<std::string> splitTrimmed(const std::string& text, char separator)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        std::string item = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const auto first = item.find_first_not_of(" \t\r\n");
        const auto last = item.find_last_not_of(" \t\r\n");
        if (first != std::string::npos) out.push_back(item.substr(first, last - first + 1));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The code as the records carry it: left-filled with '0' to 5 characters, at most 31 kept.
std::string paddedCode(const std::string& code)
{
    std::string s = code.size() < 5 ? std::string(5 - code.size(), '0') + code : code;
    return s.substr(0, 31);
}

void copyText(char* to, std::size_t size, const std::string& from)
{
    std::memset(to, 0, size);
    std::memcpy(to, from.data(), std::min(from.size(), size - 1));
}

int64_t realClock()
{
    return Common::UTC().toBeiJing2();
}

} // namespace

struct Impl::Loops {
    boost::asio::io_context connect; // connecting, retries, restarts, the stop flag
    boost::asio::io_context writer;  // raw data file
    boost::asio::steady_timer flushTimer{writer};
    boost::asio::steady_timer timer{connect};
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> connectWork, writerWork;
    std::thread connectThread, writerThread;
};

Impl::Impl(const AdapterParams& params) : QuoteAdapter(params), m_clock(realClock), m_loops(new Loops)
{
    std::memset(static_cast<void*>(&m_tradeRecord), 0, sizeof m_tradeRecord);
    m_tradeRecord.m_type = MsgType::L2Trade;
    m_tradeRecord.m_length = sizeof(L2Trade);
    readFile();
}

Impl::~Impl()
{
    // The host should stop first; a started adapter is stopped here rather than left running.
    stop();
}

const char* Impl::fieldList()
{
    return kFieldList;
}

void Impl::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    m_clock = clock ? std::move(clock) : Clock(realClock);
}

int64_t Impl::now()
{
    std::lock_guard<std::mutex> lock(m_clockMutex);
    return m_clock();
}

std::string Impl::rawDataPath() const
{
    const std::string day = std::to_string(m_tradingDay.load());
    return m_recordFolder + day + "/" + day + "_RawData_PHILLIP.txt";
}

int Impl::readFile()
{
    const std::string today = std::to_string(now() / 1000000000);
    std::string name = m_params.m_reserved;
    const auto at = name.find("YYYYMMDD");
    if (at != std::string::npos) name.replace(at, 8, today);
    std::ifstream in(name);
    if (!in) {
        QV_LOG_INFO("", "Impl readFile failed %s", name.c_str());
        return -1;
    }
    std::string line;
    for (std::size_t n = 0; n < kMaxListLines && std::getline(in, line); ++n) {
        if (line.size() > kMaxListLine) {
            QV_LOG_INFO("", "Impl readFile parser failed %s", line.substr(0, 64).c_str());
            continue;
        }
        const auto pieces = splitTrimmed(line, ',');
        char* end = nullptr;
        const long date = pieces.size() == 3 ? std::strtol(pieces[1].c_str(), &end, 10) : 0;
        if (pieces.size() != 3 || !end || *end || date < 0 || date > 99999999) {
            QV_LOG_INFO("", "Impl readFile parser failed %s", line.c_str());
            continue;
        }
        m_list[pieces[0]] = static_cast<int32_t>(date);
        QV_LOG_INFO("", "File code:%s,date:%s", pieces[0].c_str(), pieces[1].c_str());
    }
    return 0;
}

bool Impl::initParam()
{
    QV_LOG_INFO("", "initParam InstrumentID size:%d", static_cast<int>(m_list.size()));
    // A new run follows the list again for its own day.
    m_topics.clear();
    m_todayCodes.clear();
    const auto addrs = splitTrimmed(m_params.m_quoteAddrs, ';');
    if (addrs.empty()) return false;
    const std::string& first = addrs.front();
    if (first.compare(0, 6, "tcp://") != 0) QV_LOG_INFO("", "----phillip initParam:config param , value:%s", first.c_str());
    m_serverAddress = first.size() > 6 ? first.substr(6) : std::string();
    m_tradingDay = static_cast<int32_t>(now() / 1000000000);
    m_userName = m_params.m_userID;
    m_password = m_params.m_passwordQ;
    m_recordFolder = m_params.m_recordFile;
    for (const auto& entry : m_list) {
        if (entry.second != m_tradingDay) continue;
        L2Tick tick;
        std::memset(static_cast<void*>(&tick), 0, sizeof tick);
        tick.m_type = MsgType::L2Tick;
        tick.m_length = sizeof(L2Tick);
        tick.m_instrumentKey.m_exchangeID = Exchange::HKEX;
        const std::string code = paddedCode(entry.first);
        copyText(tick.m_instrumentKey.m_instrumentID, sizeof tick.m_instrumentKey.m_instrumentID, code);
        std::memcpy(tick.m_source, m_params.m_subSource.data(), std::min<std::size_t>(m_params.m_subSource.size(), 7));
        tick.m_tradingDay = m_tradingDay;
        tick.m_tradingPhase = '-';
        m_todayCodes.insert(code);
        if (!m_topics.emplace(kTopicPrefix + entry.first, tick).second) {
            m_serverAddress.clear();
            m_userName.clear();
            m_password.clear();
            m_tradingDay = 0;
            return false;
        }
        const InstrumentKey key = tick.m_instrumentKey;
        QV_LOG_INFO("", "InstrumentID:%s,bCheck:%d", key.toString().c_str(), isTodayInstrument(code.c_str()) ? 1 : 0);
    }
    return true;
}

bool Impl::initFile()
{
    const std::string folder = m_recordFolder + std::to_string(m_tradingDay.load());
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
        QV_LOG_ERROR("", "create dir %s, %s", folder.c_str(), "failed");
        return false;
    }
    const std::string path = rawDataPath();
    m_raw.open(path, std::ios::out | std::ios::app | std::ios::binary);
    if (!m_raw) {
        m_raw.clear();
        QV_LOG_ERROR("", "open raw data file '%s' fail", path.c_str());
        return false;
    }
    return true;
}

int Impl::start()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (status() != 0) return 0;
    if (!initParam()) {
        QV_LOG_INFO("", "----phillip start:paseParam fail");
        return -1;
    }
    if (!initFile()) {
        QV_LOG_INFO("", "----phillip start:paseParam fail");
        m_serverAddress.clear();
        m_userName.clear();
        m_password.clear();
        m_tradingDay = 0;
        return -1;
    }
    const uint64_t run = ++m_run;
    m_fileRun = run;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_pendingText.clear();
        m_writeQueued = false; // the writer ran out of work at the last stop
        m_writeNowQueued = false;
    }
    m_stopFlag = false; // no connection thread runs while stopped
    m_opened = false;
    Loops& l = *m_loops;
    l.connect.restart();
    l.writer.restart();
    l.connectWork.emplace(l.connect.get_executor());
    l.writerWork.emplace(l.writer.get_executor());
    l.connectThread = std::thread([&l] { l.connect.run(); });
    l.writerThread = std::thread([&l] { l.writer.run(); });
    boost::asio::post(l.connect, [this, run] { implStart(run); });
    setStatus(2);
    return 0;
}

int Impl::stop()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (status() != 2) return 0;
        // Stopping: a second stop or a start returns at once. The lock is not held below, so a
        // receiver of our records may stop us from the kit's thread while the client closes.
        setStatus(3);
        ++m_run;
        m_live = nullptr;
    }
    Loops& l = *m_loops;
    std::promise<PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>> taken;
    boost::asio::post(l.connect, [this, &l, &taken] {
        m_stopFlag = true;
        l.timer.cancel();
        m_opened = false;
        taken.set_value(std::move(m_client));
    });
    auto client = taken.get_future().get();
    if (client) {
        client->Close();
        client->Terminate();
        client.Release();
    }
    // Both loops run out of work and end: pending raw text is written first (a timed write
    // waiting for its pause is made due now).
    boost::asio::post(l.writer, [&l] { l.flushTimer.cancel(); });
    l.connectWork.reset();
    l.writerWork.reset();
    if (l.connectThread.joinable()) l.connectThread.join();
    if (l.writerThread.joinable()) l.writerThread.join();
    m_raw.close();
    m_serverAddress.clear();
    m_userName.clear();
    m_password.clear();
    m_tradingDay = 0;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    setStatus(0);
    QV_LOG_INFO("", "----phillip stop success");
    return 0;
}

void Impl::implStart(uint64_t run)
{
    if (m_stopFlag || run != m_run) return;
    if (!initialize()) {
        QV_LOG_WARN("", "----phillip initialize fail.");
    } else if (!connectAndSub()) {
        m_live = nullptr;
        m_client->Terminate();
        m_client.Release();
        QV_LOG_WARN("", "----phillip connectAndSub fail.");
    } else {
        QV_LOG_INFO("", "----phillip start success");
        m_opened = true;
        return;
    }
    Loops& l = *m_loops;
    l.timer.expires_after(m_retryDelay);
    l.timer.async_wait([this, run](const boost::system::error_code& ec) {
        // A cancelled wait starts nothing: cancelling is how stop ends the retries.
        if (ec || m_stopFlag || run != m_run) return;
        implStart(run);
    });
}

bool Impl::initialize()
{
    m_live = nullptr;
    m_client.Release();
    m_client = PMPCPP::PMPDllCreateClient(this, 1);
    if (!m_client) return false;
    if (!m_client->Initialize()) {
        QV_LOG_WARN("", "----phillip start:initialize fail");
        m_client.Release();
        return false;
    }
    auto param = m_client->OpenParam();
    if (!param) {
        m_client.Release();
        return false;
    }
    param->ConnectionType(PMPCPP::CONNECTION_TCP);
    param->ServerAddress(m_serverAddress.c_str());
    param->UserName(m_userName.c_str());
    param->Password(m_password.c_str());
    m_live = m_client.get();
    return true;
}

bool Impl::connectAndSub()
{
    QV_LOG_INFO("", "----phillip connect: prepare open");
    if (m_client->Open()) return false;
    QV_LOG_INFO("", "----phillip connect: open success");
    for (const auto& topic : m_topics) {
        if (auto err = m_client->AddSubscribeRequest(topic.first.c_str(), true, kFieldList)) {
            QV_LOG_WARN("",
                        "----phillip connect:AddSubscribeRequest fail. topic:%s, err msg:%s, err value:%d, err category:%d",
                        topic.first.c_str(), err->Message(), err->Value(), err->Category());
            m_client->Close();
            return false;
        }
        QV_LOG_INFO("", "----phillip connect:AddSubscribeRequest success. topic:%s, subFields:%s", topic.first.c_str(),
                    kFieldList);
    }
    if (auto err = m_client->SubmitRequest()) {
        QV_LOG_WARN("", "----phillip connect:SubmitRequest fail. err msg:%s, err value:%d, err category:%d", err->Message(),
                    err->Value(), err->Category());
        m_client->Close();
        return false;
    }
    QV_LOG_INFO("", "----phillip connect success!");
    return true;
}

void Impl::closeClient()
{
    m_opened = false;
    m_live = nullptr;
    if (!m_client) return;
    m_client->Close();
    m_client->Terminate();
    m_client.Release();
}

void Impl::restart(uint64_t run, PMPCPP::PMPClient* closed)
{
    // Only the close of this run's current connection reopens it.
    if (m_stopFlag || !m_opened || run != m_run || m_client.get() != closed) return;
    closeClient();
    QV_LOG_WARN("", "----Phillip:onClose, restart again");
    implStart(run);
}

void Impl::OnUserEvent(int, int, int64_t)
{
    QV_LOG_INFO("", "----Phillip:OnUserEvent");
}

void Impl::OnOpen(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>, const char*)
{
    QV_LOG_INFO("", "----Phillip:OnOpen");
}

void Impl::OnOpenning(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>, const char*)
{
    QV_LOG_INFO("", "----Phillip:OnOpenning");
}

void Impl::OnDBSResponse(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient>, PMPCPP::PMPObjectPtrT<PMPCPP::PMPDBSCommand>)
{
    QV_LOG_INFO("", "----Phillip:OnDBSResponse");
}

void Impl::OnClose(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient> client, PMPCPP::PMPErrorCodePtr error)
{
    try {
        if (error)
            QV_LOG_WARN("", "----Phillip:onClose, err msg:%s, err value:%d, err category:%d", error->Message(),
                        error->Value(), error->Category());
        if (!client || client.get() != m_live.load()) return;
        const uint64_t run = m_run;
        PMPCPP::PMPClient* closed = client.get();
        boost::asio::post(m_loops->connect, [this, run, closed] { restart(run, closed); });
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "----Phillip:onClose failed: %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "----Phillip:onClose failed");
    }
}

void Impl::OnMessage(PMPCPP::PMPObjectPtrT<PMPCPP::PMPClient> client, PMPCPP::PMPObjectPtrT<PMPCPP::PMPClientMessage> message)
{
    try {
        if (!message || !client || client.get() != m_live.load()) return;
        onMessage(*message.get());
    } catch (const std::exception& e) {
        QV_LOG_ERROR("", "----phillip onMessage failed: %s", e.what());
    } catch (...) {
        QV_LOG_ERROR("", "----phillip onMessage failed");
    }
}

void Impl::onMessage(PMPCPP::PMPClientMessage& message)
{
    const uint64_t run = m_run;
    // The text is formatted straight into a buffer kept from message to message.
    std::string& text = m_text;
    std::size_t& used = m_textUsed;
    used = 0;
    putLiteral(text, used, "msg_begin:");
    putInteger(text, used, now());
    putLiteral(text, used, "\n");
    for (auto data = message.GetFirstData(); data; data = message.GetNextData()) {
        if (data->DataFormat() != PMPCPP::FORMAT_FIELDS) {
            QV_LOG_DEBUG("", "----phillip onMessage:<invalid format>\n");
            continue;
        }
        const char* rawName = data->TopicName();
        const std::string_view name(rawName ? rawName : "", rawName ? strnlen(rawName, kMaxTopicName) : 0);
        putLiteral(text, used, "fields_begin:");
        putText(text, used, name.data(), name.size());
        putLiteral(text, used, "\n");
        const auto it = m_topics.find(name);
        if (it == m_topics.end()) {
            QV_LOG_WARN("", "----phillip recv unknown topic:%s", std::string(name).c_str());
            continue;
        }
        L2Tick& tick = it->second;
        m_trade.seen = false;
        if (auto fields = data->AsFieldList()) {
            for (fields->First(); !fields->IsEof(); fields->Next()) {
                int idLength = 0;
                const char* id = fields->FieldID(&idLength);
                const char* value = fields->FieldValue();
                const int valueLength = fields->FieldValueSize();
                if (!id || idLength < 0) idLength = 0;
                if (!id) id = "";
                const std::size_t il = static_cast<std::size_t>(idLength);
                const std::size_t vl = value && valueLength > 0 ? static_cast<std::size_t>(valueLength) : 0;
                if (vl == 1 && value[0] == '-') continue;
                if (!vl) value = "";
                PhillipFields::applyField(id, il, value, vl, tick, m_trade);
                // "<id>,<value>\n" with one room check.
                char* at = textTail(text, used, il + vl + 2);
                copyShort(at, id, il);
                at[il] = ',';
                copyShort(at + il + 1, value, vl);
                at[il + 1 + vl] = '\n';
            }
        }
        putLiteral(text, used, "fields_end\n");
        publishTick(tick);
        if (run != m_run) return; // stopped by a receiver: the record and the text are no longer ours
    }
    putLiteral(text, used, "msg_end\n");
    // Messages join the text waiting for the writer, which is woken once per pause (or when a
    // block is full), not per message. Written also when a stop has begun since: stop drains
    // the writer before closing the file. Text of an earlier run still waiting is dropped.
    std::lock_guard<std::mutex> lock(m_textMutex);
    if (m_pendingRun != run) {
        m_pendingText.clear();
        m_pendingRun = run;
    }
    m_pendingText.append(text.data(), used);
    if (!m_writeQueued) {
        m_writeQueued = true;
        boost::asio::post(m_loops->writer, [this] { armFlush(); });
    } else if (!m_writeNowQueued && m_pendingText.size() >= kFlushBlock) {
        m_writeNowQueued = true;
        boost::asio::post(m_loops->writer, [this] { writePending(false); });
    }
}

void Impl::armFlush()
{
    // Writer thread. Cancelled (by stop) the wait ends at once and the text is still written.
    Loops& l = *m_loops;
    l.flushTimer.expires_after(kFlushPause);
    l.flushTimer.async_wait([this](const boost::system::error_code&) { writePending(true); });
}

void Impl::writePending(bool fromTimer)
{
    uint64_t run = 0;
    {
        std::lock_guard<std::mutex> lock(m_textMutex);
        m_writeBlock.clear();
        m_writeBlock.swap(m_pendingText);
        run = m_pendingRun;
        // Text added after this is covered by the timed write still armed, or arms a new one.
        if (fromTimer)
            m_writeQueued = false;
        else
            m_writeNowQueued = false;
    }
    if (!m_writeBlock.empty() && run == m_fileRun && m_raw.is_open()) m_raw << m_writeBlock;
}

void Impl::publishTick(L2Tick& tick)
{
    const uint64_t run = m_run;
    const int64_t t = now();
    tick.m_adapterDate = static_cast<int32_t>(t / 1000000000);
    tick.m_adapterTime = static_cast<int32_t>(t % 1000000000);
    tick.m_updateTime = tick.m_adapterTime;
    const InstrumentKey key = tick.m_instrumentKey;
    const bool today = isTodayInstrument(key.m_instrumentID);
    if (today) sigL2Tick(&tick);
    if (!m_trade.seen || run != m_run) return;
    std::memcpy(m_tradeRecord.m_source, tick.m_source, sizeof m_tradeRecord.m_source);
    m_tradeRecord.m_instrumentKey = key;
    m_tradeRecord.m_tradingDay = tick.m_tradingDay;
    m_tradeRecord.m_updateTime = tick.m_updateTime;
    m_tradeRecord.m_adapterDate = tick.m_adapterDate;
    m_tradeRecord.m_adapterTime = tick.m_adapterTime;
    m_tradeRecord.m_tradePrice = tick.m_lastPrice;
    m_tradeRecord.m_tradeVolume = m_trade.volume;
    if (today) sigL2Trade(&m_tradeRecord);
}

bool Impl::isTodayInstrument(const char* code) const
{
    // The list's entries of this run's day, padded as the records carry them (made at start).
    return m_todayCodes.count(code) != 0;
}

} // namespace Adapter
} // namespace Base
} // namespace QV
