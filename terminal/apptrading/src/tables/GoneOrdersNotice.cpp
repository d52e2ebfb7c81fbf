#include "GoneOrdersNotice.h"

#include <SharedGlobals/LTranslater.h>

#include <algorithm>

namespace {
constexpr int kTextGone = 9185;
} // namespace

QStringList GoneOrdersNotice::texts(QList<TradeEntrustNodeData> gone, const QSet<QString>& ownIds,
                                    const std::function<QString(const TradeEntrustNodeData&)>& name)
{
    std::stable_sort(gone.begin(), gone.end(), [&](const TradeEntrustNodeData& a, const TradeEntrustNodeData& b) {
        const bool ownA = ownIds.contains(a.orderId), ownB = ownIds.contains(b.orderId);
        if (ownA != ownB) return ownA;
        return a.insertTime > b.insertTime;
    });
    QStringList out;
    const int boxes = (int(gone.size()) + kPerBox - 1) / kPerBox;
    for (int box = 0; box < boxes; ++box) {
        QStringList names;
        for (int i = box * kPerBox; i < qMin(int(gone.size()), (box + 1) * kPerBox); ++i) names << name(gone.at(i));
        QString text = LTranslater::getTranstext(kTextGone).arg(names.join(QStringLiteral(", ")));
        // More than one box: each says which of them it is.
        if (boxes > 1) text += QStringLiteral(" (%1/%2)").arg(box + 1).arg(boxes);
        out << text;
    }
    return out;
}
