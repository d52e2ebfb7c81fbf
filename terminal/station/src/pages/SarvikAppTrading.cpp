#include "pages/SarvikAppTrading.h"

#include <SarvikBLL/SettingSingleton.h>

#include <QSettings>

SarvikAppTrading::SarvikAppTrading(QWidget* parent, bool active)
    : PlaceholderPage(parent, active, 10, 170, QStringLiteral(":/Images/trade/trade_c"))
{
}

void SarvikAppTrading::savePsize()
{
    ++m_sizeSaves;
    const QString path = SettingSingleton::getInstance()->getPositionIni();
    if (path.isEmpty()) return;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Sarvikmain"));
    settings.setValue(QStringLiteral("main"), window()->saveGeometry());
    settings.endGroup();
}
