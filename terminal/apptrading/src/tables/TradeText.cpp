#include "TradeText.h"

#include <SharedGlobals/LTranslater.h>

#include <QMap>
#include <QSet>

namespace {

QString tr(int number) { return LTranslater::getTranstext(number); }

QMap<int, QString>& stateTexts()
{
    static QMap<int, QString> map;
    return map;
}

QSet<int>& wideStatuses()
{
    static QSet<int> set;
    return set;
}

QSet<int>& narrowStatuses()
{
    static QSet<int> set;
    return set;
}

void ensureStatusSets()
{
    if (wideStatuses().isEmpty() || narrowStatuses().isEmpty()) initOrderStatusSets();
}

} // namespace

QString getDirectionText(int direction)
{
    if (direction == 1) return tr(166);
    if (direction == -1) return tr(167);
    return QString();
}

QString getDirectionOffsetText(int direction, int offset)
{
    if (direction == 1) return offset == 1 ? tr(166) : tr(1013);
    if (direction == -1) return offset == 2 ? tr(167) : tr(1012);
    return QString();
}

QString getMarketShortName(const QString& exchange)
{
    if (exchange == QLatin1String("SESH")) return QStringLiteral("SH");
    if (exchange == QLatin1String("SESZ")) return QStringLiteral("SZ");
    if (exchange == QLatin1String("HKEX")) return QStringLiteral("HK");
    if (exchange == QLatin1String("NASDAQ") || exchange == QLatin1String("NYSE") || exchange == QLatin1String("BATS")
        || exchange == QLatin1String("FX"))
        return QStringLiteral("US");
    return QString();
}

void initConditionStateTexts()
{
    QMap<int, QString>& map = stateTexts();
    map.insert('0', tr(466));
    map.insert('1', tr(467));
    map.insert('2', tr(468));
    map.insert('3', tr(469));
    map.insert('4', tr(79));
    map.insert('5', tr(471));
}

QString getConditionStateText(int state)
{
    if (stateTexts().isEmpty()) initConditionStateTexts();
    return stateTexts().value(state);
}

void initOrderStatusSets()
{
    wideStatuses() = QSet<int>{1, 2, 3, 8, 9};
    narrowStatuses() = QSet<int>{1, 2, 3};
}

QString getConditionTriggerText(int field, int relation, int kind, int)
{
    if (kind == 3) return tr(975) + QStringLiteral(" ≥ %1");
    if (kind == 4) return tr(976) + QStringLiteral(" ≥ %1%");
    QString text;
    switch (field) {
    case '0': text = tr(373); break;
    case '1': text = tr(472); break;
    case '2': text = tr(473); break;
    default: break;
    }
    text += QLatin1Char(' ');
    switch (relation) {
    case '0': text += QStringLiteral("= "); break;
    case '1': text += QStringLiteral("≠ "); break;
    case '2': text += QStringLiteral("< "); break;
    case '3': text += QStringLiteral("≤ "); break;
    case '4': text += QStringLiteral("> "); break;
    case '5': text += QStringLiteral("≥ "); break;
    default: break;
    }
    return text + QStringLiteral("%1");
}

QString priceToTextByType(double price, int exchange)
{
    int decimals = 2;
    if (exchange == 7) decimals = 3;
    else if (exchange >= 9 && exchange <= 12) decimals = price < 1.0 ? 4 : 3;
    return QString::number(price, 'f', decimals);
}

bool isOrderStatusActive(int status, int recordKind)
{
    ensureStatusSets();
    if (recordKind == 1) return wideStatuses().contains(status);
    if (recordKind == 4) return narrowStatuses().contains(status);
    return false;
}

bool isConditionStatusActive(int status)
{
    ensureStatusSets();
    return narrowStatuses().contains(status);
}

QString getDirectionColorName(int, int direction)
{
    return direction == 1 ? QStringLiteral("markRed") : QStringLiteral("markGreen");
}

QString getOrderStateStyleName(int status)
{
    if (status == 4) return QStringLiteral("stateOver");
    ensureStatusSets();
    if (narrowStatuses().contains(status)) return QStringLiteral("stateCange");
    return QStringLiteral("normal");
}

QString getConditionStateStyleName(int state)
{
    if (state == '0' || state == '1') return QStringLiteral("stateCange");
    if (state == '2') return QStringLiteral("stateOver");
    return QStringLiteral("normal");
}

QString getConditionKindText(int kind, int, int)
{
    switch (kind) {
    case 1: return tr(970);
    case 2: return tr(971);
    case 3:
    case 4: return tr(972);
    case 5: return tr(460);
    default: return tr(505);
    }
}
