#include <SarvikBLL/MessageBll.h>

#include <QV/Base/Persistence/ResultSet.h>

void MessageBll::creatTable()
{
    ensureTable("tb_message",
                "CREATE TABLE tb_message (mess int NOT NULL, sound int NOT NULL, username varchar(8) NOT NULL primary key)");
}

QPair<int, int> MessageBll::getBase()
{
    QPair<int, int> result(-1, -1);
    bool first = true;
    select("select mess, sound from tb_message", {}, [&](Row& row) {
        if (!first) return;
        first = false;
        result = qMakePair(row.getInt(0), row.getInt(1));
    });
    return result;
}

void MessageBll::saveData(const QPair<int, int>& switches)
{
    exec("replace into tb_message (mess, sound, username) values (?, ?, ?)", {switches.first, switches.second, "message"});
}

void MessageBll::updateData(int sound)
{
    exec("update tb_message set sound = ?", {sound});
}

void MessageBll::clearTable()
{
    exec("delete from tb_message");
}
