#include <SarvikBLL/DishBookData.h>

void DishBookData::reset()
{
    avgBidText = totalBidText = avgAskText = totalAskText = QStringLiteral("-");
    bidShare = askShare = 0.5;
    for (QList<DishPriceLevel>* side : {&askLevels, &bidLevels})
        for (int i = 0; i < side->size(); ++i) {
            (*side)[i] = DishPriceLevel();
            (*side)[i].level = i + 1;
        }
}
