#pragma once

// Plays the news area's part for the option chain until that area lands: the panel's chain
// requests go to the stock web service on worker threads (each request its own, so a later
// answer can overtake an earlier one), its subscription lists to the market data centre, and
// the centre's snapshot pushes of page 3 come back to the panel as quote rows. Every repeat
// the panel sends is forwarded as it is.

#include "UsOptionWidget.h"

#include <SarvikBLL/StockService.h>
#include <SarvikBLL/Utility.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>

#include <boost/signals2/connection.hpp>

#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

class NewsAreaDriver {
public:
    NewsAreaDriver(UsOptionWidget* panel, StockDataCenter* centre) : m_panel(panel), m_centre(centre)
    {
        m_pool.setMaxThreadCount(4);
        QObject::connect(panel, &UsOptionWidget::sigAppData, panel, [this](const QString& code, const QString& expiry) {
            ++requests;
            QPointer<UsOptionWidget> target(m_panel);
            m_pool.start([this, target, code, expiry] {
                QList<OptionMarket> calls, puts;
                StockService::getOptionData(code, expiry, calls, puts);
                if (!target) return;
                // Counted once the panel has it: a test that waits for an answer goes on only
                // after the panel took it, not while it is still on its way.
                QMetaObject::invokeMethod(
                    &m_context, [this, target, code, expiry, calls, puts] {
                        if (target) target->slotOptionAnswer(code, expiry, calls, puts);
                        ++answers;
                    },
                    Qt::QueuedConnection);
            });
        });
        QObject::connect(panel, &UsOptionWidget::sigSubMarket, panel,
                         [this](const std::vector<Market::Quote::InstrumentKey>& keys) {
                             {
                                 std::lock_guard<std::mutex> lock(m_mutex);
                                 subscribed = keys;
                                 m_rows.clear();
                             }
                             m_centre->subStocksnap(keys);
                         });
        QObject::connect(panel, &UsOptionWidget::sigUnsubMarket, panel, [this] {
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                subscribed.clear();
                m_rows.clear();
            }
            m_centre->unGetSnapList();
        });
        // A push already on its way when the driver goes may still reach this slot after the
        // disconnect: it runs under the gate, which the destructor closes first.
        m_connection = m_centre->sigModel3SnapList.connect([this, gate = m_gate](std::vector<ExtQuote>& rows) {
            std::lock_guard<std::mutex> lock(gate->mutex);
            if (!gate->closed) onSnapshots(rows);
        });
    }
    ~NewsAreaDriver()
    {
        {
            std::lock_guard<std::mutex> lock(m_gate->mutex);
            m_gate->closed = true;
        }
        m_connection.disconnect();
        m_pool.waitForDone(30000);
    }

    std::vector<Market::Quote::InstrumentKey> currentList()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return subscribed;
    }

    // The answers' way back to the panel: a queued answer goes with the driver.
    QObject m_context;
    std::atomic<int> requests{0};
    std::atomic<int> answers{0};
    std::atomic<int> quoteLists{0};

private:
    // The centre's producer thread: rows refreshed by this push go to the panel together.
    void onSnapshots(const std::vector<ExtQuote>& snapshots)
    {
        QList<RTdata> out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const ExtQuote& q : snapshots) {
                const QString code = QString::fromUtf8(q.tick.key.code);
                auto it = m_rows.find(code);
                const bool known = it != m_rows.end();
                if (known && it->numbers[3] == q.tick.time) continue;
                RTdata row = known ? *it : RTdata();
                const double previous = known ? row.texts[0].toDouble() : 0;
                const double last = q.tick.last, pre = q.tick.preClose;
                row.texts[1] = code;
                row.numbers[3] = q.tick.time;
                row.texts[0] = Utility::doubleToQString(last, 3);
                row.texts[6] = Utility::getUdValue(last - pre, 3);
                row.texts[7] = Utility::getUdRate(last - pre, pre);
                row.numbers[1] = Utility::PriceToColor(last, pre, 3);
                row.texts[5] = QString::number(q.tick.volume);
                row.texts[23] = Utility::doubleToQString(q.tick.bidLevelCount > 0 ? q.tick.bidLevels[0].price : 0, 3);
                row.texts[24] = Utility::doubleToQString(q.tick.askLevelCount > 0 ? q.tick.askLevels[0].price : 0, 3);
                row.numbers[2] = previous == 0 || previous == last ? 0 : previous < last ? 1 : 2;
                m_rows.insert(code, row);
                out.append(row);
            }
        }
        if (out.isEmpty()) return;
        ++quoteLists;
        QPointer<UsOptionWidget> target(m_panel);
        QMetaObject::invokeMethod(
            m_panel, [target, out] {
                if (target) target->slotOptionQuote(out);
            },
            Qt::QueuedConnection);
    }

    struct Gate {
        std::mutex mutex;
        bool closed = false;
    };
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
    UsOptionWidget* m_panel;
    StockDataCenter* m_centre;
    QThreadPool m_pool;
    std::mutex m_mutex;
    std::vector<Market::Quote::InstrumentKey> subscribed;
    QMap<QString, RTdata> m_rows;
    boost::signals2::scoped_connection m_connection;
};
