#include "pages/SarvikSignalStock.h"

SarvikSignalStock::SarvikSignalStock(QWidget* parent, bool active)
    : PlaceholderPage(parent, active, 3, 386, QStringLiteral(":/Images/self/self_"))
{
}
