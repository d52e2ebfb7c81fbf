#include <SarvikBLL/ReadLocalDataBase.h>

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/UserKeyValueBLL.h>

ReadLocalDataBase* ReadLocalDataBase::GetInstance()
{
    static ReadLocalDataBase instance;
    return &instance;
}

QString ReadLocalDataBase::keyOf(DataName name)
{
    switch (name) {
    case SuFaWindow: return QStringLiteral("SuFaWindow");
    case TradingOrderWindow: return QStringLiteral("tradingOrderWindow");
    case ModifyOrderWindow: return QStringLiteral("modifyOrderWindow");
    case CancelOrderWindow: return QStringLiteral("CancelOrderWindow");
    case AllRepealWindow: return QStringLiteral("AllRepealWindow");
    }
    return QString();
}

bool ReadLocalDataBase::SearchDataBase(DataName name)
{
    const QString key = keyOf(name);
    UserKeyValueBLL* table = LocalMemoryCache::getInstance()->getUserKeyValueBLL();
    if (key.isEmpty() || !table) return true;
    const UserKeyValueStruct row = table->getKey(key);
    return row.m_key.isEmpty() || row.m_value == 0;
}

void ReadLocalDataBase::WriteLocalData(DataName name, int value)
{
    UserKeyValueStruct row;
    row.m_key = keyOf(name);
    UserKeyValueBLL* table = LocalMemoryCache::getInstance()->getUserKeyValueBLL();
    if (row.m_key.isEmpty() || !table) return;
    row.m_value = value;
    table->addKey(row);
}
