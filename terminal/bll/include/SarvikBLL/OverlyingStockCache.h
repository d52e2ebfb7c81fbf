#pragma once

#include <SarvikBLL/Export.h>
#include <SarvikBLL/MarketTypes.h>

#include <QObject>
#include <QString>

#include <shared_mutex>
#include <vector>

// The stocks overlaid on the time-share chart: in memory, in tb_overlay, and subscribed at the
// market data centre. Any thread.
class SARVIKBLL_API OverlyingStockCache : public QObject {
    Q_OBJECT
public:
    explicit OverlyingStockCache(QObject* parent = nullptr);

    std::vector<Market::Quote::InstrumentKey> getAllKeys() const;
    void addKey(const QString& code, int exchange);
    void clearKeys();
    // Reloads the keys from tb_overlay and subscribes them.
    void intit();

signals:
    void sigAddKey();
    void sigClearKey();

private:
    // A standard lock: the thread checker sees it, also when it is contended.
    mutable std::shared_mutex m_lock;
    std::vector<Market::Quote::InstrumentKey> m_keys;
};
