#pragma once

#include <SarvikBLL/SqliteBase.h>

#include <QPair>

// tb_message: the trade-notification switches (pop-up, sound), one row keyed "message".
class SARVIKBLL_API MessageBll : public SqliteBase {
public:
    // (mess, sound) of the row; (-1, -1) without one.
    QPair<int, int> getBase();
    void saveData(const QPair<int, int>& switches);
    void updateData(int sound);
    void clearTable() override;

protected:
    void creatTable() override;
};
