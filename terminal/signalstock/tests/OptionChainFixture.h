#pragma once

// Chains of option records for the option chain tests, and a panel shown on the option tab.

#include "SignalStockFakes.h"

#include "EmOptionWidget.h"
#include "PaintWidget.h"
#include "UsOptionWidget.h"

#include <SarvikCommon/OptionMarket.h>

#include <QList>
#include <QSignalSpy>
#include <QString>

#include <cmath>
#include <memory>
#include <vector>

inline QString optionCodeOf(const QString& underlying, bool call, double strike)
{
    return underlying + QStringLiteral("240621") + (call ? QStringLiteral("C") : QStringLiteral("P")) +
           QStringLiteral("%1").arg(qlonglong(std::llround(strike * 1000)), 8, 10, QChar('0'));
}

inline OptionMarket optionOf(const QString& underlying, bool call, double strike, double last = 1.5,
                             const QString& expiry = QStringLiteral("2024/06/21"))
{
    OptionMarket o;
    o.us_opt_symbol_info.code = optionCodeOf(underlying, call, strike);
    o.us_opt_symbol_info.name = o.us_opt_symbol_info.code;
    o.us_opt_symbol_info.strike = strike;
    o.us_opt_symbol_info.sub_type = call ? QStringLiteral("Call") : QStringLiteral("Put");
    o.us_opt_symbol_info.open_interest = 100;
    o.last_px = last;
    o.rise_and_fall_value = 0.1;
    o.rise_and_fall_rate = QStringLiteral("1.00%");
    o.total_volume_trade = 10;
    o.maturity_date = expiry;
    return o;
}

struct Chain {
    QList<OptionMarket> calls;
    QList<OptionMarket> puts;
};

// Strikes first, first + step, ... with a call and a put each.
inline Chain chainOf(const QString& underlying, int n, double first = 100, double step = 1,
                     const QString& expiry = QStringLiteral("2024/06/21"))
{
    Chain c;
    for (int i = 0; i < n; ++i) {
        c.calls.append(optionOf(underlying, true, first + step * i, 1.5, expiry));
        c.puts.append(optionOf(underlying, false, first + step * i, 1.5, expiry));
    }
    return c;
}

inline RTdata quoteOf(const QString& code, const QString& last, int colour = 1, int flash = 1)
{
    RTdata q;
    q.texts[1] = code;
    q.texts[0] = last;
    q.texts[5] = QStringLiteral("77");
    q.texts[6] = QStringLiteral("+0.100");
    q.texts[7] = QStringLiteral("+1.00%");
    q.texts[23] = QStringLiteral("1.40");
    q.texts[24] = QStringLiteral("1.60");
    q.numbers[1] = colour;
    q.numbers[2] = flash;
    return q;
}

inline std::vector<QString> codesOf(const std::vector<Market::Quote::InstrumentKey>& keys)
{
    std::vector<QString> out;
    for (const auto& k : keys) out.push_back(QString::fromUtf8(k.code));
    return out;
}

// A panel on the option tab with the underlying AAPL, the chain requested and answered.
class OptionPanel {
public:
    OptionPanel(int width = 1000, int rows = 12)
    {
        panel = std::make_unique<UsOptionWidget>();
        panel->setIntervals(30, 30);
        subs = std::make_unique<QSignalSpy>(panel.get(), &UsOptionWidget::sigSubMarket);
        unsubs = std::make_unique<QSignalSpy>(panel.get(), &UsOptionWidget::sigUnsubMarket);
        requests = std::make_unique<QSignalSpy>(panel.get(), &UsOptionWidget::sigAppData);
        panel->resize(width, panel->getRowHeight() * rows);
        panel->setStock(stockOf(QStringLiteral("AAPL"), 9));
        panel->setCheck(5);
    }
    // Requests the chain and answers it with the given lists.
    void load(const Chain& chain)
    {
        panel->slotSupport(1, 0, QStringLiteral("AAPL"));
        const QList<QVariant> asked = requests->takeLast();
        panel->slotOptionAnswer(asked.at(0).toString(), asked.at(1).toString(), chain.calls, chain.puts);
    }
    PaintWidget* call(int i) const { return panel->getCallRows()->getRows().at(i); }
    PaintWidget* put(int i) const { return panel->getPutRows()->getRows().at(i); }
    PaintWidget* strike(int i) const { return panel->getStrikeRows()->getRows().at(i); }
    std::vector<QString> lastSubscribed() const
    {
        if (subs->isEmpty()) return {};
        return codesOf(subs->last().at(0).value<std::vector<Market::Quote::InstrumentKey>>());
    }

    std::unique_ptr<UsOptionWidget> panel;
    std::unique_ptr<QSignalSpy> subs, unsubs, requests;
};

