#include <SarvikBLL/SqlDBBase.h>

SqlDBBase::SqlDBBase() = default;

SqlDBBase::~SqlDBBase()
{
    // The named connection stays registered with Qt for the next user of the name.
    if (m_database.isValid() && m_database.isOpen()) m_database.close();
}

void SqlDBBase::initSqlDatabase(const QString& connectionName, const QString& databaseName)
{
    if (QSqlDatabase::contains(connectionName)) {
        m_database = QSqlDatabase::database(connectionName, true);
    } else {
        m_database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        m_database.setDatabaseName(databaseName);
    }
    initDatabase();
}

bool SqlDBBase::connection()
{
    if (!m_database.isValid()) return false;
    if (m_database.isOpen()) return true;
    return m_database.open();
}
