#pragma once

#include <SarvikBLL/StockSearch.h>

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QPushButton;
class TimerSpiritDelgate;
class TimerSpiritEdline;
class TimerSpiritListView;
class TimerSpiritModel;

// The overlay picker: a small popup where the user types a code, a name or a letter
// abbreviation and picks an instrument to overlay on the time-share chart. GUI thread.
class TimerSpiritWindow : public QWidget {
    Q_OBJECT
public:
    using Catalogue = std::function<void(QList<StockSearch>&)>;

    explicit TimerSpiritWindow(QWidget* parent = nullptr);
    ~TimerSpiritWindow() override;

    // Where the instruments come from (the instrument index unless a test or bench says).
    void setCatalogue(Catalogue source) { catalogue = std::move(source); }
    // The matches of a typed text, exact ones first; the catalogue is read when the popup
    // shows (or on first use), so keys are upper-cased once per load, not per keystroke.
    QList<StockSearch> match(const QString& text);
    // The same as positions into the catalogue read last, in display order.
    std::vector<int> matchPositions(const QString& text);

    TimerSpiritEdline* input() const { return edit; }
    TimerSpiritListView* results() const { return list; }
    TimerSpiritModel* resultModel() const { return model; }
    QPushButton* closeButton() const { return closeBtn; }
    bool isShownNow() const { return shown; }

signals:
    void sendClose();

public slots:
    void chooseCurrent();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        int index;  // into records
        QString code, name, abbreviation;
    };
    enum class Field { None, Short, Whole };

    void searchStocks(const QString& text);
    void onItemPressed(const QModelIndex& index);
    void onItemDoubleClicked(const QModelIndex& index);
    void choose(const QModelIndex& index);
    void loadCatalogue();

    QLabel* titleLabel;
    QPushButton* closeBtn;
    TimerSpiritEdline* edit;
    TimerSpiritListView* list;
    TimerSpiritDelgate* delegate;
    TimerSpiritModel* model;
    bool shown = false;
    Catalogue catalogue;
    bool loaded = false;
    std::shared_ptr<QList<StockSearch>> records;
    std::vector<Entry> keys;
    // The last key and the entries it matched, in catalogue order: a key that holds the last
    // one (the user typed on) can only match among them.
    bool haveLast = false;
    QString lastKey;
    std::vector<int> lastHits;
};
