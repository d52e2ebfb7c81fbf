#pragma once

// What the files of today's orders page share: texts, column tables, comparisons, item making
// and the rows near the view. GUI thread.
#include "AppEntrustWidget.h"

#include "ChgPriceView.h"
#include "ElidedCellTips.h"
#include "LineTip.h"
#include "MyCellWidget.h"
#include "OperateButtons.h"
#include "TradePrompts.h"
#include "TradeText.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/communication/QuoteDef.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/NoFocusDelegate.h>
#include <SarvikChartLib/OptionMenu.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SarvikChartLib/TableHeaderOrder.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QV/Base/Common/LogMacros.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStyle>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace entrustwidget {

const char* const kLog = "";
inline Qt::HANDLE g_guiThread = nullptr;
inline AppEntrustWidget::ModifyFactory g_modifyFactory;

constexpr int kNumberRole = 14;
constexpr int kFirstModifySlot = 28;
constexpr int kModifySlots = 5;
constexpr int kOptionKind = 0x20000;
// The status and status information of an order sent and not yet reported.
constexpr int kTextSent = 9670;
constexpr int kTextSentUnknown = 9671;
constexpr int kTextSentInfo = 9672;
constexpr int kTextSentUnknownInfo = 9673;
// A row's change or cancel under way or of unknown outcome, and the question before a repeat.
constexpr int kTextCancelSent = 9690;
constexpr int kTextChangeSent = 9691;
constexpr int kTextCancelUnknown = 9692;
constexpr int kTextChangeUnknown = 9693;
constexpr int kTextRepeatCancel = 9694;
constexpr int kTextRepeatChange = 9695;
inline bool isFinalStatus(int status) { return status >= 4 && status <= 7; }
// A refused change or cancel: the order system's words, and the texts without a reason given.
constexpr int kTextRefusedWithWords = 9696;
constexpr int kTextCancelRefused = 9697;
constexpr int kTextChangeRefused = 9698;
constexpr int kTextNoReason = 9660;
// A change the page cannot send: another request of the order is under way; a quantity the
// change record cannot carry (it holds whole shares only).
constexpr int kTextChangeNotSentBusy = 9688;
constexpr int kTextChangeNotSentFraction = 9689;
inline bool wholeQuantity(double v) { return std::isfinite(v) && std::floor(v) == v; }

// Ids of the order system are printable: a sent order's row key cannot be one of them.
const QChar kSentMark(0x1F);

inline QString sentOrderKey(int requestId) { return kSentMark + QString::number(requestId); }
inline bool sameSentOrder(const TradeEntrustNodeData& sent, const TradeEntrustNodeData& row)
{
    return row.code == sent.code && row.side == sent.side && row.volume == sent.volume
           && std::fabs(row.price - sent.price) < 1e-9;
}
// The order id column: a sent order has none yet.
inline QString shownOrderId(const TradeEntrustNodeData& d) { return AppEntrustWidget::isSentOrder(d) ? QString() : d.orderId; }
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment kCentre = Qt::AlignHCenter | Qt::AlignVCenter;

inline QString txt(int n) { return LTranslater::getTranstext(n); }
inline int fontSize() { return ScreensDpi::getInstance().getFontsize(); }
inline bool onGuiThread() { return QThread::currentThreadId() == g_guiThread; }

// What a refused change or cancel is told with: the error table's text for its number, else
// the order system's own words, else that it gave none; the number beside it. Never empty.
inline QString refusalText(const QV::RspInfoField& info)
{
    const QString number = QString::number(info.ErrorID);
    const QString table = OmsErrorMessage::errorMsg(number).trimmed();
    const QString words =
        QString::fromUtf8(info.ErrorMsg, int(strnlen(info.ErrorMsg, sizeof info.ErrorMsg))).trimmed();
    if (info.ErrorID == -2) {
        // The terminal's own "not connected" answer: no number of the order system's.
        if (!table.isEmpty()) return table;
        return txt(85);
    }
    if (!table.isEmpty()) return QStringLiteral("%1 (%2)").arg(table, number);
    if (!words.isEmpty()) {
        const QString said = txt(kTextRefusedWithWords);
        return said.contains(QLatin1String("%2")) ? said.arg(number, words) : QStringLiteral("%1 (%2)").arg(words, number);
    }
    const QString none = txt(kTextNoReason);
    return none.contains(QLatin1String("%1")) ? none.arg(number) : number;
}

inline bool isCancellable(const TradeEntrustNodeData& d) { return isConditionStatusActive(d.status); }
// Only markets with a price-step table (Hong Kong, the US ones) can be stepped in the row or
// checked by a modify window; an order of a market the terminal does not list (0) would get an
// editor that cannot step and shows its price at 0 decimals.
inline bool hasPriceSteps(int exchange) { return exchange == 7 || (exchange >= 9 && exchange <= 12); }
inline bool isModifiable(const TradeEntrustNodeData& d)
{
    return d.exchange != 5 && d.exchange != 6 && d.orderType != 1 && hasPriceSteps(d.exchange);
}
// Why an order can never be changed, for the trader who presses its disabled change button;
// empty for one that can.
constexpr int kTextMainlandNotChanged = 9191;
constexpr int kTextMarketNotChanged = 9192;
inline QString changeRefusal(const TradeEntrustNodeData& d)
{
    if (d.exchange == 5 || d.exchange == 6) return txt(kTextMainlandNotChanged);
    if (d.orderType == 1) return txt(kTextMarketNotChanged);
    return QString();
}
inline bool isMarketKind(const TradeEntrustNodeData& d) { return d.orderTypeText == txt(69) || d.orderTypeText == txt(74); }

// A quantity as a whole number for the order system's int fields: NaN and out-of-range
// values become 0 or the int's bounds instead of undefined conversions.
inline int toInt(double v)
{
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

inline QString wholeText(double v)
{
    if (!std::isfinite(v)) return QStringLiteral("--");
    return QString::number(static_cast<qint64>(std::max(-9.2e18, std::min(9.2e18, v))));
}

// The number cells of an order row. A row written by the list's fill, by a pushed change and by
// a reload reads alike, so every path takes its texts from here.
inline QString quantityText(double v, bool fractional)
{
    return fractional ? Utility::doubleToStringNoRound(v, 4) : wholeText(v);
}
// The price as text, for a row without a price editor.
inline QString priceText(const TradeEntrustNodeData& d)
{
    return isMarketKind(d) ? txt(492)
                           : Utility::doubleToString(d.price, Utility::getEntrustPrec(Utility::convertKey(d.code, d.exchange), d.price));
}
inline QString averageText(const TradeEntrustNodeData& d)
{
    return d.averagePrice == 0 ? QStringLiteral("--") : Utility::doubleToStringNoRound(d.averagePrice, 4);
}
inline QString amountText(double v) { return QString::number(v, 'f', 2); }

inline QString iniPath() { return SettingSingleton::getInstance()->getCurrentUserIni(); }

// In the language of the moment, which a page built after a change of language shows.
inline QStringList entrustHeaders()
{
    QStringList l;
    for (int n : {371, 372, 480, 481, 482, 483, 484, 485, 486, 452, 487, 488, 489, 490, 1034, 456}) l << txt(n);
    l << QString();
    return l;
}

inline QStringList tradeHeaders()
{
    QStringList l;
    for (int n : {371, 372, 481, 491, 484, 486, 489, 705, 490}) l << txt(n);
    return l;
}

const Qt::Alignment kEntrustAlign[] = {kLeft,  kLeft,  kRight, kRight, kRight, kRight, kRight, kRight,
                                       kRight, kCentre, kRight, kRight, kRight, kRight, kRight, kLeft};
const int kEntrustWidth[] = {0, 140, 80, 80, 140, 80, 80, 80, 90, 80, 90, 130, 130, 110, 110, 0};
const Qt::Alignment kTradeAlign[] = {kLeft, kLeft, kRight, kRight, kRight, kRight, kRight, kRight, kRight};
const int kTradeWidth[] = {100, 140, 80, 80, 80, 90, 130, 130, 130};

// A default width that holds the longest time text of its column: a US deal's time carries
// the market's mark ("(ET)", "(美东时间)"), which the plain default cut off.
inline int timeColumnWidth(const QWidget* view, const QFont& font, int width, const QString& pattern)
{
    const QString sample = QDateTime(QDate(2026, 12, 29), QTime(23, 59, 59)).toString(pattern) + QLatin1Char('(') +
                           txt(67) + QLatin1Char(')');
    // The skin pads an item by 6 pixels a side, and the style keeps its text margin inside that.
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return qMax(width, QFontMetrics(font).horizontalAdvance(sample) + 2 * (6 + margin) + 2);
}

// A default width that holds a working order's state with its cancel's or change's beside it
// ("已报，撤单结果未知"), which the plain default cut; a longer text keeps its beginning, whole
// in the cell's tip.
inline int statusColumnWidth(const QFont& font, int width)
{
    const QFontMetrics metrics(font);
    int widest = 0;
    for (int state : {75, 76, 77}) // pending, submitted, partly filled
        for (int request : {kTextCancelSent, kTextChangeSent, kTextCancelUnknown, kTextChangeUnknown})
            widest = qMax(widest, metrics.horizontalAdvance(txt(request).arg(txt(state))));
    // The cell's label keeps a pixel a side; a few more for the style's own rounding.
    return qMax(width, widest + 8);
}

// Parts of a stored width text; empty when any part is not a number.
inline QList<int> parseWidths(const QString& text)
{
    QList<int> widths;
    for (const QString& part : text.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int w = part.trimmed().toInt(&ok);
        if (!ok || w < 0 || w > 10000) return {};
        widths << w;
    }
    return widths;
}

template <typename T> inline int cmp(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

inline int compareDouble(double a, double b)
{
    // NaN sorts as the smallest value so that the order stays strict and weak.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
    return cmp(a, b);
}

inline int compareCode(const QString& a, const QString& b)
{
    const QByteArray x = a.toLocal8Bit(), y = b.toLocal8Bit();
    return cmp(std::strcmp(x.constData(), y.constData()), 0);
}

// Order ids as numbers: a whole decimal id by its value, one with a prefix ("O123") by the
// prefix and then the number that ends it, so O9 comes before O10; the text itself last.
inline int compareOrderId(const QString& a, const QString& b)
{
    bool okA = false, okB = false;
    const qlonglong x = a.toLongLong(&okA), y = b.toLongLong(&okB);
    if (okA && okB) return cmp(x, y);
    const auto split = [](const QString& id, QStringRef& head, qlonglong& tail) {
        int i = id.size();
        while (i > 0 && id.at(i - 1).isDigit() && id.size() - i < 18) --i;
        head = id.leftRef(i);
        tail = i < id.size() ? id.midRef(i).toLongLong() : -1;
    };
    QStringRef headA, headB;
    qlonglong tailA = 0, tailB = 0;
    split(a, headA, tailA);
    split(b, headB, tailB);
    if (const int c = cmp(QStringRef::compare(headA, headB, Qt::CaseSensitive), 0)) return c;
    if (const int c = cmp(tailA, tailB)) return c;
    return cmp(QString::compare(a, b, Qt::CaseSensitive), 0);
}

inline int compareEntrust(const TradeEntrustNodeData& a, const TradeEntrustNodeData& b, int key)
{
    switch (key) {
    case AppEntrustWidget::KeyCode: return compareCode(a.code, b.code);
    case AppEntrustWidget::KeyName: return cmp(QString::compare(a.name, b.name, Qt::CaseSensitive), 0);
    case AppEntrustWidget::KeyStatus: return cmp(a.status, b.status);
    case AppEntrustWidget::KeySide: return cmp(a.side, b.side);
    case AppEntrustWidget::KeyPrice: return compareDouble(a.price, b.price);
    case AppEntrustWidget::KeyVolume: return compareDouble(a.volume, b.volume);
    case AppEntrustWidget::KeyFilled: return compareDouble(a.tradedVolume, b.tradedVolume);
    case AppEntrustWidget::KeyAverage: return compareDouble(a.averagePrice, b.averagePrice);
    case AppEntrustWidget::KeyAmount: return compareDouble(a.tradedAmount, b.tradedAmount);
    case AppEntrustWidget::KeyType: return cmp(QString::compare(a.orderTypeText, b.orderTypeText), 0);
    case AppEntrustWidget::KeyTime: return cmp(a.insertTime, b.insertTime);
    case AppEntrustWidget::KeyFillTime: return cmp(a.updateTime, b.updateTime);
    case AppEntrustWidget::KeyOrderId: return compareOrderId(a.orderId, b.orderId);
    default: return 0;
    }
}

// Rows equal by the sort key stand in order-id order (the later order with the later time), so
// a day whose orders share a time still has one order, and a pushed row finds its one place.
inline int compareEntrustRows(const TradeEntrustNodeData& a, const TradeEntrustNodeData& b, int key)
{
    if (const int c = compareEntrust(a, b, key)) return c;
    return key == AppEntrustWidget::KeyOrderId ? 0 : compareOrderId(a.orderId, b.orderId);
}

inline int compareTrade(const TradeOverInfoData& a, const TradeOverInfoData& b, int key)
{
    switch (key) {
    case AppEntrustWidget::TKeyCode: return compareCode(a.code, b.code);
    case AppEntrustWidget::TKeyName: return cmp(QString::compare(a.name, b.name, Qt::CaseSensitive), 0);
    case AppEntrustWidget::TKeySide: return cmp(a.side, b.side);
    case AppEntrustWidget::TKeyPrice: return compareDouble(a.price, b.price);
    case AppEntrustWidget::TKeyVolume: return compareDouble(a.volume, b.volume);
    case AppEntrustWidget::TKeyAmount: return compareDouble(a.amount, b.amount);
    case AppEntrustWidget::TKeyTime: return cmp(a.tradeTime, b.tradeTime);
    default: return 0;
    }
}

// The items take the table's font (set to the page's item font), so thousands of rows do not
// each carry a copy of it.
inline QTableWidgetItem* makeItem(const QString& text, const QFont&, Qt::Alignment align)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(static_cast<int>(align));
    return item;
}


// The shown (not hidden) rows in the view, and with withMargin a margin around it.
inline std::vector<int> nearRows(const CustomTable* t, bool withMargin = true)
{
    std::vector<int> rows;
    if (t->rowCount() == 0) return rows;
    const int step = std::max(1, t->verticalHeader()->defaultSectionSize());
    const int margin = withMargin ? 10 : 0;
    const int wanted = t->viewport()->height() / step + 2 + 2 * margin;
    int first = t->rowAt(0);
    if (first < 0) first = 0;
    int before = 0;
    while (first > 0 && before < margin) {
        --first;
        before += !t->isRowHidden(first);
    }
    for (int row = first; row < t->rowCount() && int(rows.size()) < wanted; ++row) {
        if (!t->isRowHidden(row)) rows.push_back(row);
    }
    return rows;
}
} // namespace entrustwidget
