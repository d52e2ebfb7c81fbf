#pragma once

#include <SarvikBLL/Export.h>

#include <QSqlDatabase>
#include <QString>

// A table base on Qt's SQL module ("QSQLITE" driver, one named connection). Qt binds such a
// connection to the thread that made it: the local tables use SqliteBase instead. Copies
// refer to the same connection. The thread that made the connection only.
class SARVIKBLL_API SqlDBBase {
public:
    SqlDBBase();
    virtual ~SqlDBBase();
    SqlDBBase(const SqlDBBase&) = default;
    SqlDBBase& operator=(const SqlDBBase&) = default;

    // Takes the connection of that name when Qt knows it (opening it; the database name is
    // then ignored), else adds it with the database name; then runs the derived set-up.
    void initSqlDatabase(const QString& connectionName, const QString& databaseName);

protected:
    // True when the connection is open or could be opened.
    bool connection();
    virtual void initDatabase() = 0;

    QSqlDatabase m_database;
};
