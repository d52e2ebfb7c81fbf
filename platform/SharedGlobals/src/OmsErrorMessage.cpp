#include <SharedGlobals/OmsErrorMessage.h>

#include <QHash>
#include <QReadWriteLock>

namespace {
struct Table {
    QReadWriteLock lock;
    QHash<QString, QString> texts;
};
Table& table()
{
    static Table* t = new Table;
    return *t;
}
} // namespace

void OmsErrorMessage::loadData(const QString& key, const QString& text)
{
    QWriteLocker lock(&table().lock);
    table().texts.insert(key, text);
}

QString OmsErrorMessage::errorMsg(const QString& key)
{
    QReadLocker lock(&table().lock);
    return table().texts.value(key);
}

bool OmsErrorMessage::getIsempty()
{
    QReadLocker lock(&table().lock);
    return table().texts.isEmpty();
}
