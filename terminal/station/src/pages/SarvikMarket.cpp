#include "pages/SarvikMarket.h"

SarvikMarket::SarvikMarket(QWidget* parent, bool active)
    : PlaceholderPage(parent, active, 2, 693, QStringLiteral(":/Images/market/market_c"))
{
}
