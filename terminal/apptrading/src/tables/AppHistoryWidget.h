#pragma once

#include "AppTableBaseWidget.h"

#include <SarvikBLL/AppTradingChannel.h>
#include <SarvikBLL/StockSearch.h>
#include <SarvikCommon/AppEntrustRequestData.h>
#include <SarvikCommon/AppEntrustResponseData.h>
#include <SarvikCommon/AppEntrustResponseData_Node.h>
#include <SarvikCommon/AppHistoryOverRequestData.h>
#include <SarvikCommon/AppHistoryOverResponseData.h>
#include <SarvikCommon/AppHistoryOverResponseData_Node.h>

#include <QDate>
#include <QFont>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class CustomTable;
class PRadioButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidgetItem;
class ShieldSpritKeyFilter;
class TableHeaderOrder;
class WaitWidget;

Q_DECLARE_METATYPE(AppEntrustResponseData_Node)
Q_DECLARE_METATYPE(AppHistoryOverResponseData_Node)

// The history page of the table host: orders or deals of a date range from the web services,
// narrowed by market and code, sorted by any column, paged 30 rows at a time and exported to
// Excel. It never touches the network: its request signals go to the host's channel thread
// and the answers come back queued. Each query is numbered; an answer for anything but the
// latest query is dropped, and a query that gets no answer within the waiting limit is
// reported as failed. GUI thread (the export job runs on the global pool on copies).
// reqTableData keeps the base's empty body: without a query there is nothing to reload.
class AppHistoryWidget : public AppTableBaseWidget {
    Q_OBJECT
public:
    explicit AppHistoryWidget(QWidget* parent = nullptr);
    ~AppHistoryWidget() override;

    // The three operations the table host calls on whichever page it shows.
    void clearSelectState() override;
    void clearTableData() override;

    void activate(const QString& text);
    void reSetSize();
    void setSearchText(const QString& text);
    void focusCurrentTable();
    void clearTables();

    bool queryEnabled = true;

    // The number of the query last sent (0 before any); the host tags the channel call with it.
    int latestQuery() const { return m_latestQuery; }
    // The channel's answer, or its failure (no answer read), for query `id`.
    void takeEntrustAnswer(int id, EntrustAnswer& answer);
    void takeOverAnswer(int id, HistoryOverAnswer& answer);
    void queryFailed(int id);
    // The same with why the request failed (WebBasisAPI::lastPostError): a server whose identity
    // failed the check is said as such, since asking again cannot mend it.
    void queryFailed(int id, int transportError);
    static constexpr int kTextIdentityUnverified = 9741;
    // What the hint says of an answer the web services refused: the code and the service's own
    // words in a text of the interface's language.
    static QString refusalText(const ReceiveNomalHeader& header);
    static constexpr int kWebNotLoggedIn = 1003;
    static constexpr int kNoCode = -99999; // the header's code before an answer is read
    static constexpr int kTextSessionEnded = 9168;
    static constexpr int kTextQueryRefused = 9187;
    static constexpr int kTextQueryRefusedWords = 9188;

    // Seams for tests (GUI thread, before use).
    void setDirectoryChooser(std::function<QString()> chooser) { m_chooseDirectory = std::move(chooser); }
    void setMessageShower(std::function<void(const QString& title, const QString& text)> shower)
    {
        m_showMessage = std::move(shower);
    }
    void setWaitLimit(int ms) { m_waitLimit.setInterval(ms); }
    void setToday(const QDate& today);

    QString getSaveDirectory();

    // For tests and the host.
    CustomTable* entrustTable() const { return entrustTable_; }
    CustomTable* overTable() const { return overTable_; }
    QDateEdit* startDateEdit() const { return startDateEdit_; }
    QDateEdit* endDateEdit() const { return endDateEdit_; }
    QPushButton* searchButton() const { return searchButton_; }
    QPushButton* exportButton() const { return exportButton_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    QLabel* hintLabel() const { return hintLabel_; }
    WaitWidget* waitWidget() const { return waitWidget_; }
    PRadioButton* marketRadio(int id) const { return marketRadios.value(id); }
    PRadioButton* typeRadio(int id) const { return typeRadios.value(id); }
    int view() const { return currentView; }
    const QList<AppEntrustResponseData_Node>& entrustDisplay() const { return entrustRows; }
    const QList<AppHistoryOverResponseData_Node>& overDisplay() const { return overRows; }
    int entrustColumnOf(int design) const;
    int overColumnOf(int design) const;

    // The export jobs' sheets (pool thread; also the benchmark's).
    static bool writeEntrustBook(const QString& directory, const QStringList& titles,
                                 const QList<AppEntrustResponseData_Node>& rows, QString* path = nullptr);
    static bool writeOverBook(const QString& directory, const QStringList& titles,
                              const QList<AppHistoryOverResponseData_Node>& rows,
                              const QMap<QString, QString>& matchTypeTexts, QString* path = nullptr);

signals:
    void sigGetHistoryEntrust(AppEntrustRequestData& request);
    void sigGetHistoryOver(AppHistoryOverRequestData& request);
    void sigHistoryClick(StockSearch& _data);
    void sigOutExeclOver();
    // The export job could not write its file.
    void sigOutExeclFailed();

public slots:
    void slotBtnSearchClicked(bool _flag);
    void slotBtnOutExeclClicked(bool _flag);
    void slotHistoryTypeToggled(int _id, bool _flag);
    void slotButtonToggled(int _id, bool _flag);
    // Untagged answers (a channel connected directly): taken for the latest query of their kind.
    void slotRespHistoryEntrust(EntrustAnswer& _data);
    void slotRespHistoryOver(HistoryOverAnswer& _data);
    void SlotRadioClicked(PRadioButton* pbtn);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    enum Kind { Entrust = 0, Over = 1 };
    struct Query {
        int id = 0;
        int kind = -1;
        int start = 0;
        int end = 0;
        bool open = false; // sent and neither answered nor given up
    };

    void initUi();
    void initTable(CustomTable* table, TableHeaderOrder* order, const QStringList& titles, const char* key,
                   const int* widths, const int* leftColumns, int leftCount);
    void saveWidths(CustomTable* table, TableHeaderOrder* order, const char* key);
    int checkDateRange() const;
    void queryHistory();
    void showTable(int view);
    void selectView(int view);
    void refreshCurrent();
    void refreshEntrust();
    void refreshOver();
    // A sort change reorders the display list it has: the filter's result is the same.
    void resortEntrust();
    void resortOver();
    void sortEntrust();
    void sortOver();
    void loadEntrustPage(int page);
    void loadOverPage(int page);
    void addEntrustRow(int row, const AppEntrustResponseData_Node& record);
    void addOverRow(int row, const AppHistoryOverResponseData_Node& record);
    void addVisibleCellWidgets(int view);
    void prepareCalendar(QDateEdit* edit);
    void onItemClicked(QTableWidgetItem* item, CustomTable* table, TableHeaderOrder* order);
    void selectStock(const QString& code, int exchange);
    void slotSearchTextChanged(const QString& text);
    void slotExportFinished();
    void slotExportFailed();
    void answered(bool ok, const QString& why = QString());
    void refused(const ReceiveNomalHeader& header);
    void onWaitLimit();
    void showMessage(int textNumber);
    QString iniPath() const;

    ShieldSpritKeyFilter* keyFilter = nullptr;
    QDateEdit* startDateEdit_ = nullptr;
    QDateEdit* endDateEdit_ = nullptr;
    QLabel* dateSeparatorLabel = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    PRadioButton* marketAllRadio = nullptr;
    PRadioButton* marketHKRadio = nullptr;
    PRadioButton* marketUSRadio = nullptr;
    PRadioButton* marketCNRadio = nullptr;
    PRadioButton* entrustTypeRadio = nullptr;
    PRadioButton* overTypeRadio = nullptr;
    QLabel* hintLabel_ = nullptr;
    QLabel* searchIconLabel = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    CustomTable* entrustTable_ = nullptr;
    CustomTable* overTable_ = nullptr;
    QStringList entrustTitles;
    QStringList overTitles;
    TableHeaderOrder* entrustHeaderOrder = nullptr;
    TableHeaderOrder* overHeaderOrder = nullptr;
    StockSearch selectedStock;
    int currentView = -1;
    QString searchText;
    AppHistoryOverResponseData overResponse;
    AppEntrustResponseData entrustResponse;
    QList<AppEntrustResponseData_Node> entrustRows;
    QList<AppHistoryOverResponseData_Node> overRows;
    QSet<QString> allowedExchanges;
    QMap<QString, QString> matchTypeTexts;
    QFont font;
    int overPagesShown = 0;
    int entrustPagesShown = 0;
    WaitWidget* waitWidget_ = nullptr;
    int marketId = 0;
    QList<PRadioButton*> marketRadios;
    QList<PRadioButton*> typeRadios;

    bool m_entrustNamesLooked = false;
    bool m_overNamesLooked = false;
    QDate m_today;
    int m_latestQuery = 0;
    Query m_query;
    QTimer m_waitLimit;
    std::function<QString()> m_chooseDirectory;
    std::function<void(const QString&, const QString&)> m_showMessage;
    struct ExportGuard;
    std::shared_ptr<ExportGuard> m_exportGuard;
};
