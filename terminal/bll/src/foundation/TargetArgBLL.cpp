#include <SarvikBLL/TargetArgBLL.h>

#include <QV/Base/Persistence/ResultSet.h>

void TargetArgBLL::creatTable()
{
    ensureTable("tb_target_arg",
                "CREATE TABLE tb_target_arg (target_type varchar(8) NOT NULL, target_param varchar(16) NOT NULL, "
                "target_default int, target_user int, CONSTRAINT PrimaryKey PRIMARY KEY (target_type, target_param))");
}

bool TargetArgBLL::setUserArg(const QString& type, const QString& param, int defaultValue, int userValue)
{
    return 0 == exec("replace into tb_target_arg (target_type, target_param, target_default, target_user) values (?, ?, ?, ?)",
         {type.toStdString(), param.toStdString(), defaultValue, userValue});
}

void TargetArgBLL::getAllTargetArgData(std::vector<TargetArgData>& out)
{
    select("select target_type, target_param, target_default, target_user from tb_target_arg", {}, [&out](Row& row) {
        out.push_back({QString::fromStdString(row.getString(0)), QString::fromStdString(row.getString(1)), row.getInt(2),
                       row.getInt(3)});
    });
}

void TargetArgBLL::clearTable()
{
    exec("delete from tb_target_arg");
}
