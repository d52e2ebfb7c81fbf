#pragma once

#include <SarvikBLL/ReadLocalDataBase.h>

#include <QColor>
#include <QFont>
#include <QMap>
#include <QRect>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

// Trade page of the settings window: which order prompts the trading page shows, three
// quantity presets per market (a fraction and two numbers each) and the two-way "ShowClear"
// choice. Reads its values when made; the window saves them. GUI thread.
class TradeSetting : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor titleColor READ titleColor WRITE setTitleColor)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor)
    Q_PROPERTY(QColor tabColor READ tabColor WRITE setTabColor)
    Q_PROPERTY(QColor currentTabColor READ currentTabColor WRITE setCurrentTabColor)
    Q_PROPERTY(QColor tabBorderColor READ tabBorderColor WRITE setTabBorderColor)
public:
    // The markets in tab order, by their "Storage" keys.
    static const QStringList& marketKeys();
    // The tab name of a market key (texts 160, 162, 161).
    static QString marketName(const QString& key);

    explicit TradeSetting(QWidget* parent = nullptr);

    // 1 when the prompt's box is checked (the prompt is skipped), else 0.
    int promptValue(ReadLocalDataBase::DataName name) const;
    bool showClear() const { return m_showClear; }
    bool showClearChanged() const { return m_showClearChanged; }
    // The nine values of each market ("HK", "USA", "CNA"): three fractions, three first
    // numbers, three second numbers; an empty list for a market without values.
    QStringList marketValues(const QString& key) const { return m_markets.value(key); }
    QString currentMarket() const { return m_currentMarket; }

    // Copies the grid's nine values into the current tab's market.
    void storeCurrentMarket();
    // Shows a market's values in the grid (the defaults where it has none).
    void showMarket(const QString& key);
    // Makes the market's tab current, as a click on it does.
    void selectMarket(const QString& key);

    QCheckBox* promptBox(ReadLocalDataBase::DataName name) const;
    QCheckBox* showClearBox(bool value) const { return value ? m_showClearOn : m_showClearOff; }
    QComboBox* fractionBox(int row) const { return m_fractions.value(row); }
    QLineEdit* firstField(int row) const { return m_firstFields.value(row); }
    QLineEdit* secondField(int row) const { return m_secondFields.value(row); }
    QRect tabRect(const QString& key) const { return m_tabRects.value(key); }

    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor& c) { m_titleColor = c; update(); }
    QColor labelColor() const { return m_labelColor; }
    void setLabelColor(const QColor& c) { m_labelColor = c; update(); }
    QColor tabColor() const { return m_tabColor; }
    void setTabColor(const QColor& c) { m_tabColor = c; update(); }
    QColor currentTabColor() const { return m_currentTabColor; }
    void setCurrentTabColor(const QColor& c) { m_currentTabColor = c; update(); }
    QColor tabBorderColor() const { return m_tabBorderColor; }
    void setTabBorderColor(const QColor& c) { m_tabBorderColor = c; update(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static void fillFractions(QComboBox* box);
    void loadStorage();
    void onShowClearClicked(QCheckBox* clicked);

    QFont m_font;
    QVector<QCheckBox*> m_prompts;        // in DataName order 1, 2, 3, 4, 0
    QVector<int> m_promptValues;
    QVector<QComboBox*> m_fractions;
    QVector<QLineEdit*> m_firstFields;
    QVector<QLineEdit*> m_secondFields;
    QVector<int> m_rowY;
    QCheckBox* m_showClearOn;
    QCheckBox* m_showClearOff;
    bool m_showClear = true;
    bool m_showClearChanged = false;
    QMap<QString, QStringList> m_markets;
    QMap<QString, QRect> m_tabRects;
    QRect m_tabStrip;
    QString m_currentMarket;
    int m_labelX;
    int m_gridTop;
    QColor m_titleColor = QColor(0xFF, 0xFF, 0xFF);
    QColor m_labelColor = QColor(216, 223, 235);
    QColor m_tabColor = QColor(34, 37, 42);
    QColor m_currentTabColor = QColor(70, 79, 91);
    QColor m_tabBorderColor = QColor(44, 47, 52);
};
