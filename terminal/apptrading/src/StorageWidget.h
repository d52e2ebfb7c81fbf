#pragma once

#include <QPair>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

#include <array>
#include <vector>

class QCheckBox;

// The presets popup beside the quantity entry: fractions of the two buying-power figures and
// of the sellable position, and one user preset per column, as quantities or money amounts.
// A chosen cell's quantity goes out through SigNum. GUI thread.
class StorageWidget : public QWidget {
    Q_OBJECT
public:
    struct Descriptor {
        QString title;
        QString quantity;
        QString amount;
    };
    struct Cell {
        QRect rect;
        bool enabled = false;
        QString text = QStringLiteral("--");
        qint64 quantity = 0;
    };
    using BuyResult = QPair<QVector<double>, QPair<qint64, qint64>>;

    explicit StorageWidget(QWidget* parent = nullptr);
    // Reads the presets from the user's ini file, or from `userIni` when given.
    void loadStorage();
    void loadStorageFrom(const QString& userIni);
    void setMarket(int market);
    void setBuyData(const QVector<double>& amounts, double price, double unused);
    void updateBuyValues(const BuyResult& result);
    void setSellData(qint64 sellable, double price);
    void updateFractions();
    void setAmountMode(bool on);

    // The nine stored items of a preset text; empty when the text is not a full list.
    static QStringList parsePresets(const QString& value);
    // A fraction label's numerator and denominator; 0/0 for a label that is no fraction.
    static QPair<qint64, qint64> parseFraction(const QString& label);

    const Cell& cell(int k) const { return m_cells[size_t(k)]; }
    const Descriptor& descriptor(int k) const;
    QPair<qint64, qint64> fraction(int row) const { return m_fractions[size_t(row)]; }
    int selectedCell() const { return m_selected; }
    // The cells an arrow key tries, in order, from the selected cell (-1 for none); the first
    // enabled one is taken.
    static std::vector<int> keyScan(int key, int selected);

    int m_lotSize = 0;
    bool m_canSelect = false;

signals:
    void SigNum(QString quantity);
    void SigUpdate();

public slots:
    void slotAmountMode(bool on);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void initCells();
    void activateCell(int k);
    void fillColumn(int column, qint64 base);
    void fillAmountColumn(int column, double money);
    void trySelect(const std::vector<int>& cells);

    std::array<std::array<Descriptor, 12>, 3> m_descriptors;
    std::array<Cell, 12> m_cells;
    std::array<QPair<qint64, qint64>, 3> m_fractions;
    int m_market = 0;
    bool m_amountMode = false;
    int m_selected = -1;
    QString m_prefix;
    QVector<double> m_buyAmounts;
    double m_buyPrice = 0;
    QPair<qint64, qint64> m_buyQuantities{0, 0};
    qint64 m_sellable = 0;
    double m_positionValue = 0;
    int m_colWidth = 100, m_rowHeight = 50, m_strip = 30, m_gap = 5;
    QCheckBox* m_check;
};
