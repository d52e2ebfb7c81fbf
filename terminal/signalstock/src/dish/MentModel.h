#pragma once

#include <SarvikBLL/MentStock.h>

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QFont>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

#include <functional>

class QTimer;
class ReceiveStockSort;
template <typename T> class ResponseListDataTemplate;

// The constituents of an index or sector, one record per row: code, name, price, change
// rate, weight. Price and change rate flash for half a second when the price moves. GUI thread.
// MentStock fields: text3 price, text4 change rate, number1 colour code, number2 flash state
// (0 none, 1 rose, 2 fell), number4 time of the last applied snapshot.
class MentModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MentModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void setList(const QList<MentStock>& list);
    const QList<MentStock>& list() const { return rows; }
    void updateStock(const QList<QPair<int, MentStock>>& changes);
    void slotRtnSort(int start, const QVector<QString>& codes);
    void clearFlash(int row);

    void setHoverRow(int row) { hoverRow = row; }
    int hover() const { return hoverRow; }
    void setFontPixelSize(int size) { font.setPixelSize(size); }

    static constexpr int kFlashMs = 500;
    // Milliseconds of a steady clock; tests drive the flashes with their own.
    void setClock(std::function<qint64()> clock) { now = std::move(clock); }
    // Clears every flash that has lived its half second.
    void clearExpiredFlashes();
    QTimer* flashTimer() const { return sweep; }

signals:
    void sigReSub();

private:
    QList<MentStock> rows;
    QList<qint64> flashedAt;  // per row: clock value of the flash shown
    QStringList headers;
    int hoverRow = -1;
    QFont font;
    QElapsedTimer clock;
    std::function<qint64()> now;
    QTimer* sweep = nullptr;
};
