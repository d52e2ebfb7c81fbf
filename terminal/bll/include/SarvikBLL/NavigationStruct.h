#pragma once

#include <SarvikBLL/Export.h>

#include <QString>

// What a page offers the shell's navigation menu.
struct SARVIKBLL_API NavigationStruct {
    int moduleId = 0;     // 2 market, 3 single stock, 10 trading
    QString title;
    QString icon;
    QString secondIcon;
    QString thirdIcon;
};
