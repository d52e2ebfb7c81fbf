#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QString>

#include <vector>

struct SARVIKBLL_API TargetArgData {
    QString targetType;   // "MA", "BOLL", ...
    QString targetParam;  // "MA5", "UPPER", ...
    int targetDefault = 0;
    int targetUser = 0;
};

// tb_target_arg: the user's indicator parameters.
class SARVIKBLL_API TargetArgBLL : public SqliteBase {
public:
    // False when the row could not be written (no database, or the file refuses the write).
    bool setUserArg(const QString& type, const QString& param, int defaultValue, int userValue);
    void getAllTargetArgData(std::vector<TargetArgData>& out);
    void clearTable() override;

protected:
    void creatTable() override;
};
