#include <SarvikBLL/GlobalRegister.h>

#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/BaseWidget.h>
#include <SarvikBLL/DealDetailChannel.h>
#include <SarvikBLL/DishChannel.h>
#include <SarvikBLL/FrameBaseWidget.h>
#include <SarvikBLL/FrameContainerBase.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/HistoryTimerChannel.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/MarketChannel.h>
#include <SarvikBLL/MetaTypeNames.h>
#include <SarvikBLL/NewsCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/OverlyingStockCache.h>
#include <SarvikBLL/StockKLineChannel.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/TimerKLineChannel.h>
#include <SarvikBLL/communication/LinkChannel.h>
#include <SarvikBLL/communication/LinkModelCache.h>
#include <SarvikBLL/datacenter/TradingDishChannel.h>

#include <SarvikCommon/ReceiveStockSort.h>
#include <SarvikCommon/ResponseListDataTemplate.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaMethod>
#include <QMetaType>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

TEST(GlobalRegisterTest, NamesResolveToTheirTypesAndStayPut)
{
    GlobalRegister::TypeRegister();
    const int key = QMetaType::type("InstrumentKey");
    ASSERT_NE(key, QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::type("InstrumentKey&"), key);
    EXPECT_EQ(QMetaType::type("std::vector<InstrumentKey>&"), QMetaType::type("std::vector<InstrumentKey>"));
    EXPECT_NE(QMetaType::type("StockSearch"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("Exchange"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("TimePointMap"), QMetaType::UnknownType);
    // The normalised spelling of a signal's parameter finds the composed container.
    const QByteArray mapName = QMetaObject::normalizedType("QMap<QString, QPair<int, MentStock>>&");
    EXPECT_NE(QMetaType::type(mapName), QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::type(mapName), QMetaType::type(QMetaObject::normalizedType("QMap<QString,QPair<int,MentStock> >")));
    // Name-only types are known with their "&" and not without it.
    EXPECT_NE(QMetaType::type("AppEntrustRequestData&"), QMetaType::UnknownType);
    EXPECT_EQ(QMetaType::type("AppEntrustRequestData"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("QuoteInstrumentInfo"), QMetaType::UnknownType);
    EXPECT_NE(QMetaType::type("QList<RTdata>&"), QMetaType::UnknownType);

    const int stock = QMetaType::type("StockSearch");
    GlobalRegister::TypeRegister();
    EXPECT_EQ(QMetaType::type("StockSearch"), stock);
    EXPECT_EQ(QMetaType::type("InstrumentKey&"), key);
    // A record copies through the registry whole.
    StockSearch s;
    s.code = "00700";
    s.exchange = 7;
    const QVariant v = QVariant::fromValue(s);
    EXPECT_EQ(v.value<StockSearch>().getStock(), "00700.7");
}

TEST(GlobalRegisterTest, RankingEnvelopeReadsObjectsAndSkipsOtherEntries)
{
    ResponseListDataTemplate<ReceiveStockSort> list;
    list.jsonToArray(QJsonArray());
    EXPECT_TRUE(list.isEmpty());
    QJsonObject a{{"code", "600000"}, {"exchange", "SESH"}, {"order", 1}};
    QJsonObject b{{"code", "00700"}, {"exchange", "HKEX"}, {"order", 2}};
    list.jsonToArray(QJsonArray{a, 5, "text", QJsonValue(), b});
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].code, "600000");
    // An array holding one empty array (braces around a single array would copy it instead).
    QJsonArray holdingAnArray;
    holdingAnArray.append(QJsonArray());
    list.jsonToArray(holdingAnArray);
    EXPECT_EQ(list.size(), 3);
    list.jsonToObject(a);
    EXPECT_EQ(list.size(), 3);
}

namespace {

// Speaks as the class whose meta-object it is given, so that each signal of that class can be
// raised through Qt's own machinery without building the class's object and its links.
class SignalSource : public QObject {
public:
    explicit SignalSource(const QMetaObject* meta) : m_meta(meta) {}
    const QMetaObject* metaObject() const override { return m_meta; }

private:
    const QMetaObject* m_meta;
};

// Takes in every queued call made to it, on the thread it lives on. Connection n calls the
// n-th method past QObject's own.
class QueuedSink : public QObject {
public:
    int qt_metacall(QMetaObject::Call call, int id, void** args) override
    {
        id = QObject::qt_metacall(call, id, args);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrived[id] = QThread::currentThread();
        m_cv.notify_all();
        return -1;
    }
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [&] { return m_arrived.size() >= count; });
    }
    std::map<int, QThread*> arrived()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrived;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::map<int, QThread*> m_arrived;
};

// A default-made argument of a registered type; plain values start at zero.
void* makeArgument(int type)
{
    const int size = QMetaType::sizeOf(type);
    void* where = ::operator new(static_cast<size_t>(size));
    std::memset(where, 0, static_cast<size_t>(size));
    return QMetaType::construct(type, where, nullptr);
}

void dropArgument(int type, void* argument)
{
    QMetaType::destruct(type, argument);
    ::operator delete(argument);
}

// The library's classes whose signals carry records to other threads.
const QMetaObject* const kSignalClasses[] = {
    &AppTradingChannel::staticMetaObject,    &DealDetailChannel::staticMetaObject,
    &DishChannel::staticMetaObject,          &HistoryTimerChannel::staticMetaObject,
    &MarketChannel::staticMetaObject,        &OMSTradeChannel::staticMetaObject,
    &StockKLineChannel::staticMetaObject,    &TimerKLineChannel::staticMetaObject,
    &TradingDishChannel::staticMetaObject,   &LinkChannel::staticMetaObject,
    &LinkModelCache::staticMetaObject,       &LocalMemoryCache::staticMetaObject,
    &NewsCache::staticMetaObject,            &OptionStockCache::staticMetaObject,
    &OverlyingStockCache::staticMetaObject,  &SystemSingleton::staticMetaObject,
    &FrameManager::staticMetaObject,         &BaseWidget::staticMetaObject,
    &FrameBaseWidget::staticMetaObject,      &FrameContainerBase::staticMetaObject,
};

} // namespace

// A queued connection finds each argument's type by the exact name in the signal's signature;
// a record known under another name is dropped with only a warning.
TEST(GlobalRegisterTest, EverySignalOfTheLibraryArrivesOnAnotherThread)
{
    GlobalRegister::TypeRegister();
    QThread worker;
    QueuedSink sink;
    sink.moveToThread(&worker);
    worker.start();

    std::vector<std::unique_ptr<SignalSource>> sources;
    std::vector<std::string> names; // by connection number
    for (const QMetaObject* meta : kSignalClasses) {
        sources.push_back(std::make_unique<SignalSource>(meta));
        SignalSource* source = sources.back().get();
        int local = 0;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod m = meta->method(i);
            if (m.methodType() != QMetaMethod::Signal)
                continue;
            const int signal = local++;
            const std::string name = std::string(meta->className()) + "::" + m.methodSignature().toStdString();
            bool known = true;
            for (int p = 0; p < m.parameterCount(); ++p) {
                if (m.parameterType(p) == QMetaType::UnknownType) {
                    ADD_FAILURE() << name << ": no metatype named \"" << m.parameterTypes().at(p).toStdString() << "\"";
                    known = false;
                }
            }
            if (!known)
                continue;
            const int slot = static_cast<int>(names.size());
            names.push_back(name);
            ASSERT_TRUE(QMetaObject::connect(source, i, &sink, QObject::staticMetaObject.methodCount() + slot,
                                             Qt::QueuedConnection));
            std::vector<void*> args(static_cast<size_t>(m.parameterCount()) + 1, nullptr);
            for (int p = 0; p < m.parameterCount(); ++p)
                args[static_cast<size_t>(p) + 1] = makeArgument(m.parameterType(p));
            QMetaObject::activate(source, meta, signal, args.data());
            for (int p = 0; p < m.parameterCount(); ++p)
                dropArgument(m.parameterType(p), args[static_cast<size_t>(p) + 1]);
        }
    }

    EXPECT_TRUE(sink.waitFor(names.size()));
    const auto arrived = sink.arrived();
    for (size_t n = 0; n < names.size(); ++n) {
        auto it = arrived.find(static_cast<int>(n));
        if (it == arrived.end())
            ADD_FAILURE() << names[n] << " never arrived";
        else
            EXPECT_EQ(it->second, &worker) << names[n];
    }
    worker.quit();
    worker.wait();
}
