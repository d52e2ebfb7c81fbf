#include "AppHistoryWidget.h"

#include "BlankColumnFill.h"
#include "ElidedCellTips.h"
#include "ExportWorkbook.h"
#include "MyCellWidget.h"
#include "TradeText.h"
#include "WaitWidget.h"

#include <SarvikBLL/SettingSingleton.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/CustomTable.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/PRadioButton.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SarvikChartLib/TableHeaderOrder.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMutex>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTextCharFormat>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <numeric>
#include <vector>
#include <QV/Base/Common/WallClock.h>

namespace {

constexpr int kPageRows = 30;
constexpr int kHistRawRole = 14;
constexpr int kCodeRole = 257;
constexpr int kExchangeRole = 258;
const Qt::Alignment kHistLeft = Qt::AlignLeft | Qt::AlignVCenter;
const Qt::Alignment kHistRight = Qt::AlignRight | Qt::AlignVCenter;

QString histCodeText(const QString& code, const QString& exchange)
{
    return QStringLiteral("%1.%2").arg(code, getMarketShortName(exchange));
}

QString histMatchType(const QMap<QString, QString>& texts, const QString& code)
{
    const auto it = texts.constFind(code);
    return it == texts.constEnd() ? LTranslater::getTranstext(505) : it.value();
}

// "yyyy-MM-dd hh:mm:ss" as a sortable number; anything else sorts first.
qint64 histTimeKey(const QString& text)
{
    if (text.size() != 19) return -1;
    qint64 v = 0;
    for (int i = 0; i < 19; ++i) {
        const QChar c = text[i];
        if (i == 4 || i == 7) {
            if (c != QLatin1Char('-')) return -1;
        } else if (i == 10) {
            if (c != QLatin1Char(' ')) return -1;
        } else if (i == 13 || i == 16) {
            if (c != QLatin1Char(':')) return -1;
        } else {
            if (!c.isDigit()) return -1;
            v = v * 10 + c.digitValue();
        }
    }
    return v;
}

// Answers' numbers sometimes come as texts with blanks around them.
double histNumber(const QString& text)
{
    return text.trimmed().toDouble();
}

QTableWidgetItem* histItem(const QString& text, const QFont& font, Qt::Alignment align)
{
    auto* item = new QTableWidgetItem(text);
    item->setFont(font);
    item->setTextAlignment(align);
    return item;
}

// The status and direction cells: a cell label over an empty item, styled by the skin.
MyCellWidget* histCellLabel(const QString& text, const QString& colorProperty, const QFont& font, QWidget* parent)
{
    auto* label = new MyCellWidget(text, parent);
    label->setFont(font);
    label->setAlignment(kHistRight);
    if (!colorProperty.isEmpty()) label->setColorProperty(colorProperty);
    return label;
}

template <typename Node, typename Less>
void histSortRows(QList<Node>& rows, Qt::SortOrder order, Less less)
{
    std::vector<int> index(static_cast<std::size_t>(rows.size()));
    std::iota(index.begin(), index.end(), 0);
    if (order == Qt::AscendingOrder)
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) { return less(a, b); });
    else
        std::stable_sort(index.begin(), index.end(), [&](int a, int b) { return less(b, a); });
    // Moved into their places by swaps: the list swaps its item pointers, no record is copied.
    std::vector<bool> placed(index.size(), false);
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (placed[i]) continue;
        std::size_t j = i;
        placed[j] = true;
        while (static_cast<std::size_t>(index[j]) != i) {
            const std::size_t k = static_cast<std::size_t>(index[j]);
            rows.swapItemsAt(static_cast<int>(j), static_cast<int>(k));
            placed[k] = true;
            j = k;
        }
    }
}

// A page of rows goes in as one change: the rows are made at once, the table neither paints
// nor lays itself out per row, and its geometry is brought up to date once at the end.
class RowBatch {
public:
    RowBatch(CustomTable* table, int first, int last)
        : m_table(table)
        , m_updates(table->updatesEnabled())
        , m_append(table->rowCount() == first)
    {
        if (m_updates) m_table->setUpdatesEnabled(false);
        if (m_append) m_table->setRowCount(last);
    }
    ~RowBatch()
    {
        m_table->myUpdateGeometry();
        if (m_updates) m_table->setUpdatesEnabled(true);
    }
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // The table row for display row `i`; a page that does not follow the rows shown is inserted.
    int row(int i)
    {
        if (!m_append) m_table->insertRow(i);
        return i;
    }

private:
    CustomTable* m_table;
    bool m_updates;
    bool m_append;
};

} // namespace

struct AppHistoryWidget::ExportGuard {
    QMutex mutex;
    AppHistoryWidget* page = nullptr;

    void report(bool written)
    {
        QMutexLocker lock(&mutex);
        if (!page) return;
        AppHistoryWidget* p = page;
        QMetaObject::invokeMethod(
            p, [p, written] { written ? emit p->sigOutExeclOver() : emit p->sigOutExeclFailed(); },
            Qt::QueuedConnection);
    }
};

AppHistoryWidget::AppHistoryWidget(QWidget* parent)
    : AppTableBaseWidget(parent)
    , m_today(QDateTime::fromMSecsSinceEpoch(QV::Base::Common::WallClock::nowMs()).date())
    , m_exportGuard(std::make_shared<ExportGuard>())
{
    qRegisterMetaType<AppEntrustResponseData_Node>("AppEntrustResponseData_Node");
    qRegisterMetaType<AppHistoryOverResponseData_Node>("AppHistoryOverResponseData_Node");
    m_exportGuard->page = this;
    m_waitLimit.setSingleShot(true);
    m_waitLimit.setInterval(30000);
    connect(&m_waitLimit, &QTimer::timeout, this, &AppHistoryWidget::onWaitLimit);
    m_chooseDirectory = [this] { return ExportWorkbook::chooseFolder(this, iniPath()); };
    m_showMessage = [](const QString& title, const QString& text) {
        showInfo(title, text, ScreensDpi::getInstance().getFontsize(), true, true, nullptr);
    };

    setAttribute(Qt::WA_MouseTracking);
    setAttribute(Qt::WA_StyledBackground, true); // the skin paints the page's background
    keyFilter = new ShieldSpritKeyFilter(this);

    entrustTable_ = new CustomTable(this);
    overTable_ = new CustomTable(this);
    for (CustomTable* t : {entrustTable_, overTable_}) ElidedCellTips::install(t, t->horizontalHeader());
    entrustHeaderOrder = new TableHeaderOrder(this);
    overHeaderOrder = new TableHeaderOrder(this);
    struct Wiring {
        CustomTable* table;
        TableHeaderOrder* order;
        const char* key;
        void (AppHistoryWidget::*refresh)();
        void (AppHistoryWidget::*page)(int);
        int* shown;
    };
    const Wiring wiring[] = {
        {entrustTable_, entrustHeaderOrder, "AppHistoryEntrust", &AppHistoryWidget::resortEntrust,
         &AppHistoryWidget::loadEntrustPage, &entrustPagesShown},
        {overTable_, overHeaderOrder, "AppHistoryOver", &AppHistoryWidget::resortOver, &AppHistoryWidget::loadOverPage,
         &overPagesShown},
    };
    for (const Wiring& w : wiring) {
        CustomTable* table = w.table;
        TableHeaderOrder* order = w.order;
        table->horizontalHeader()->setSectionsMovable(true);
        connect(table, &QTableWidget::itemClicked, this,
                [this, table, order](QTableWidgetItem* item) { onItemClicked(item, table, order); });
        connect(table, &QTableWidget::currentItemChanged, this,
                [this, table, order](QTableWidgetItem* item, QTableWidgetItem*) { onItemClicked(item, table, order); });
        connect(table->horizontalHeader(), &QHeaderView::sectionMoved, order, &TableHeaderOrder::slotHeaderMoved);
        connect(table->verticalScrollBar(), &QAbstractSlider::valueChanged, this,
                [this, table, page = w.page, shown = w.shown](int value) {
                    if (value != 0 && value == table->verticalScrollBar()->maximum()) (this->*page)(*shown);
                    addVisibleCellWidgets(table == entrustTable_ ? Entrust : Over);
                });
        connect(table, &CustomTable::sigTableSort, this, w.refresh);
        const QString key = QString::fromLatin1(w.key);
        connect(order, &TableHeaderOrder::sigHeaderOrder, this, [this, key](const QString& text) {
            QSettings ini(iniPath(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("HeaderOrder/") + key, text);
        });
    }

    for (int n : {371, 372, 480, 481, 482, 483, 484, 485, 486, 488, 490}) entrustTitles << LTranslater::getTranstext(n);
    entrustTitles << QString();
    for (int n : {371, 372, 481, 485, 484, 486, 487, 489, 490, 705}) overTitles << LTranslater::getTranstext(n);
    overTitles << QString();
    {
        const int widths[] = {110, 250, -1, -1, 120, 120, 120, 120, 120, 250, -1};
        const int left[] = {0, 1};
        initTable(entrustTable_, entrustHeaderOrder, entrustTitles, "AppHistoryEntrust", widths, left, 2);
        entrustTable_->setColumnHidden(entrustColumnOf(8), true);
    }
    {
        const int widths[] = {110, 250, -1, 130, 130, 130, 100, 230, 120, -1};
        const int left[] = {0, 1, 6};
        initTable(overTable_, overHeaderOrder, overTitles, "AppHistoryOver", widths, left, 3);
    }
    entrustResponse.details.clear();
    overResponse.details.clear();

    initUi();
    matchTypeTexts.insert(QStringLiteral("0"), LTranslater::getTranstext(497));
    matchTypeTexts.insert(QStringLiteral("1"), LTranslater::getTranstext(498));
    matchTypeTexts.insert(QStringLiteral("2"), LTranslater::getTranstext(80));
    matchTypeTexts.insert(QStringLiteral("3"), LTranslater::getTranstext(499));
    matchTypeTexts.insert(QStringLiteral("4"), LTranslater::getTranstext(500));

    entrustTable_->show();
    entrustTable_->setCurrentItem(nullptr);
    entrustTable_->setFocus(Qt::OtherFocusReason);
    overTable_->hide();
}

AppHistoryWidget::~AppHistoryWidget()
{
    {
        QMutexLocker lock(&m_exportGuard->mutex);
        m_exportGuard->page = nullptr;
    }
    saveWidths(entrustTable_, entrustHeaderOrder, "AppHistoryEntrust");
    saveWidths(overTable_, overHeaderOrder, "AppHistoryOver");
}

QString AppHistoryWidget::iniPath() const
{
    return SettingSingleton::getInstance()->getCurrentUserIni();
}

int AppHistoryWidget::entrustColumnOf(int design) const
{
    return entrustHeaderOrder->getLogicalColumn(design);
}

int AppHistoryWidget::overColumnOf(int design) const
{
    return overHeaderOrder->getLogicalColumn(design);
}

void AppHistoryWidget::initTable(CustomTable* table, TableHeaderOrder* order, const QStringList& titles,
                                 const char* key, const int* widths, const int* leftColumns, int leftCount)
{
    table->setColumnCount(titles.size());
    QSettings ini(iniPath(), QSettings::IniFormat);
    const QString orderKey = QStringLiteral("HeaderOrder/") + QLatin1String(key);
    const QString stored = ini.contains(orderKey) ? ini.value(orderKey).toString() : QString();
    table->setHeader(order->getOrderHeader(titles, stored));
    const QString w = ini.value(QStringLiteral("HeaderWidth/") + QLatin1String(key)).toString();
    for (int d = 0; d < titles.size() - 1; ++d) {
        const bool left = std::find(leftColumns, leftColumns + leftCount, d) != leftColumns + leftCount;
        table->setColumnHeaderAlignment(order->getLogicalColumn(d), left ? kHistLeft : kHistRight);
    }
    const QStringList parts = w.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!w.isEmpty() && parts.size() == table->columnCount()) {
        for (int d = 0; d < table->columnCount() - 1; ++d) table->setColumnWidth(order->getLogicalColumn(d), parts[d].toInt());
    } else {
        for (int d = 0; d < titles.size() - 1; ++d)
            if (widths[d] > 0) table->setColumnWidth(order->getLogicalColumn(d), widths[d]);
    }
    BlankColumnFill::install(table, order->getLogicalColumn(titles.size() - 1));
}

void AppHistoryWidget::saveWidths(CustomTable* table, TableHeaderOrder* order, const char* key)
{
    QString text;
    for (int d = 0; d < table->columnCount(); ++d) {
        const int w = table->columnWidth(order->getLogicalColumn(d));
        text += QString::number(w > 0 ? w : 100) + QLatin1Char('/');
    }
    QSettings ini(iniPath(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("HeaderWidth/") + QLatin1String(key), text);
}

void AppHistoryWidget::initUi()
{
    const QString style = QStringLiteral("font-size:%1px").arg(ScreensDpi::getInstance().getFontsize());
    font.setPixelSize(ScreensDpi::getInstance().getFontsize());
    auto makeDateEdit = [this](const QDate& date) {
        auto* edit = new QDateEdit(this);
        edit->setCurrentSection(QDateTimeEdit::NoSection);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
        edit->setMaximumDate(m_today);
        edit->setDate(date);
        edit->installEventFilter(keyFilter);
        edit->installEventFilter(this); // its calendar is made when the edit is first used
        edit->setObjectName(QStringLiteral("tradeDateEdit"));
        return edit;
    };
    startDateEdit_ = makeDateEdit(m_today.addDays(-7));
    endDateEdit_ = makeDateEdit(m_today);
    dateSeparatorLabel = new QLabel(LTranslater::getTranstext(501), this);
    dateSeparatorLabel->setAlignment(Qt::AlignCenter);
    dateSeparatorLabel->setStyleSheet(style);
    searchButton_ = new QPushButton(LTranslater::getTranstext(502), this);
    exportButton_ = new QPushButton(LTranslater::getTranstext(857), this);

    const int fontSize = ScreensDpi::getInstance().getFontsize();
    int id = 0;
    for (int n : {387, 160, 162, 161}) {
        auto* radio = new PRadioButton(QColor(QStringLiteral("#1D1F24")), LTranslater::getTranstext(n), this, fontSize, true);
        marketRadios << radio;
        connect(radio, &PRadioButton::SigClicked, this, [this, radio, id] {
            marketId = id;
            SlotRadioClicked(radio);
        });
        ++id;
    }
    marketAllRadio = marketRadios[0];
    marketHKRadio = marketRadios[1];
    marketUSRadio = marketRadios[2];
    marketCNRadio = marketRadios[3];
    marketAllRadio->SetClicked(true);
    marketId = 0;

    hintLabel_ = new QLabel(this);
    hintLabel_->setTextFormat(Qt::PlainText);
    hintLabel_->setObjectName(QStringLiteral("historyHint"));
    hintLabel_->setStyleSheet(QStringLiteral("color:red"));
    hintLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hintLabel_->hide();
    searchIconLabel = new QLabel;
    searchIconLabel->setMaximumSize(16, 16);
    searchIconLabel->setPixmap(QPixmap(QStringLiteral(":/Images/search.png")));
    searchIconLabel->setScaledContents(true);

    searchEdit_ = new QLineEdit(this);
    searchEdit_->installEventFilter(keyFilter);
    searchEdit_->installEventFilter(this);
    searchEdit_->setPlaceholderText(LTranslater::getTranstext(479));
    searchEdit_->setTextMargins(20, 0, 0, 0);
    auto* box = new QHBoxLayout(searchEdit_);
    box->setContentsMargins(5, 0, 1, 0);
    box->addWidget(searchIconLabel, 0, Qt::AlignLeft);

    connect(searchButton_, &QPushButton::clicked, this, &AppHistoryWidget::slotBtnSearchClicked);
    connect(exportButton_, &QPushButton::clicked, this, &AppHistoryWidget::slotBtnOutExeclClicked);
    connect(searchEdit_, &QLineEdit::textChanged, this, &AppHistoryWidget::slotSearchTextChanged);

    entrustTypeRadio = new PRadioButton(QColor(QStringLiteral("#1D1F24")), LTranslater::getTranstext(856), this, fontSize, true);
    overTypeRadio = new PRadioButton(QColor(QStringLiteral("#1D1F24")), LTranslater::getTranstext(283), this, fontSize, true);
    typeRadios << entrustTypeRadio << overTypeRadio;
    entrustTypeRadio->SetClicked(true);
    connect(entrustTypeRadio, &PRadioButton::SigClicked, this, [this] { selectView(Entrust); });
    connect(overTypeRadio, &PRadioButton::SigClicked, this, [this] { selectView(Over); });

    connect(this, &AppHistoryWidget::sigOutExeclOver, this, &AppHistoryWidget::slotExportFinished, Qt::QueuedConnection);
    connect(this, &AppHistoryWidget::sigOutExeclFailed, this, &AppHistoryWidget::slotExportFailed, Qt::QueuedConnection);

    searchEdit_->setObjectName(QStringLiteral("numEdit"));
    searchButton_->setObjectName(QStringLiteral("sellButton"));
    exportButton_->setObjectName(QStringLiteral("sellButton"));
    for (QWidget* w : std::initializer_list<QWidget*>{searchEdit_, searchButton_, exportButton_, startDateEdit_, endDateEdit_})
        w->setStyleSheet(style);

    waitWidget_ = new WaitWidget(this);
    waitWidget_->hide();
}

void AppHistoryWidget::setToday(const QDate& today)
{
    m_today = today;
    startDateEdit_->setMaximumDate(today);
    endDateEdit_->setMaximumDate(today);
    startDateEdit_->setDate(today.addDays(-7));
    endDateEdit_->setDate(today);
}

void AppHistoryWidget::resizeEvent(QResizeEvent* event)
{
    AppTableBaseWidget::resizeEvent(event);
    const double r = ScreensDpi::getInstance().getRealRate();
    entrustTypeRadio->move(9, 8);
    overTypeRadio->move(entrustTypeRadio->geometry().right() + 5, entrustTypeRadio->y());
    searchEdit_->setGeometry(overTypeRadio->geometry().right() + 9, 8, static_cast<int>(r * 140), static_cast<int>(r * 24));
    const int h = searchEdit_->height();
    startDateEdit_->setGeometry(9, searchEdit_->geometry().bottom() + 8, static_cast<int>(r * 120), h);
    const int row2 = startDateEdit_->y();
    dateSeparatorLabel->setGeometry(startDateEdit_->geometry().right(), row2, 40, h);
    endDateEdit_->setGeometry(dateSeparatorLabel->geometry().right(), row2, startDateEdit_->width(), h);
    searchButton_->setGeometry(endDateEdit_->geometry().right() + 9, row2, 80, h);
    exportButton_->setGeometry(searchButton_->geometry().right() + 9, row2, 80, h);
    int x = exportButton_->geometry().right() + 30;
    for (PRadioButton* radio : marketRadios) {
        radio->move(x, row2);
        x = radio->geometry().right() + 9;
    }
    // The hint takes the row's room right of the market buttons, so a refusal's longer text
    // is read whole; it keeps its place at the right end.
    const int hintLeft = qMin(x + 10, width() - 400);
    hintLabel_->setGeometry(hintLeft, row2, width() - hintLeft - 10, h);
    const int top = startDateEdit_->geometry().bottom() + 8;
    entrustTable_->setGeometry(1, top, width() - 2, height() - top - 2);
    overTable_->setGeometry(1, top, width() - 2, height() - top - 2);
    waitWidget_->setGeometry(entrustTable_->geometry());
    addVisibleCellWidgets(currentView); // a taller table shows more rows
}

void AppHistoryWidget::hideEvent(QHideEvent* event)
{
    AppTableBaseWidget::hideEvent(event);
    waitWidget_->hide();
}

// A calendar is the dearest part of the page and most sessions never open one: it is made
// on the first press, key or focus of its edit, before the edit can open it.
void AppHistoryWidget::prepareCalendar(QDateEdit* edit)
{
    if (edit->property("qvCalendarReady").toBool()) return;
    edit->setProperty("qvCalendarReady", true);
    QCalendarWidget* calendar = edit->calendarWidget();
    // Month and weekday names in the interface's language, whatever the system's locale.
    const QLocale locale = LTranslater::lg == LTranslater::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                                   : QLocale(QLocale::Chinese, QLocale::China);
    edit->setLocale(locale);
    calendar->setLocale(locale);
    const QTextCharFormat weekday = calendar->weekdayTextFormat(Qt::Monday);
    calendar->setWeekdayTextFormat(Qt::Saturday, weekday);
    calendar->setWeekdayTextFormat(Qt::Sunday, weekday);
    if (auto* year = calendar->findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit"))) year->installEventFilter(keyFilter);
}

bool AppHistoryWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == startDateEdit_ || watched == endDateEdit_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::KeyPress || type == QEvent::FocusIn)
            prepareCalendar(static_cast<QDateEdit*>(watched));
    }
    if (watched == searchEdit_) {
        if (event->type() == QEvent::FocusIn)
            searchEdit_->setPlaceholderText(QString());
        else if (event->type() == QEvent::FocusOut)
            searchEdit_->setPlaceholderText(LTranslater::getTranstext(479));
    }
    return AppTableBaseWidget::eventFilter(watched, event);
}

int AppHistoryWidget::checkDateRange() const
{
    const QDate start = startDateEdit_->date();
    const QDate end = endDateEdit_->date();
    if (start == end) return start == m_today ? 0 : 1;
    return start > end ? -1 : 1;
}

void AppHistoryWidget::queryHistory()
{
    const int c = checkDateRange();
    if (c <= 0) {
        hintLabel_->setText(LTranslater::getTranstext(504));
        hintLabel_->show();
        searchButton_->setEnabled(true);
        exportButton_->setEnabled(true);
        return;
    }
    if (hintLabel_->isVisible()) hintLabel_->hide();
    const int start = startDateEdit_->date().toString(QStringLiteral("yyyyMMdd")).toInt();
    const int end = endDateEdit_->date().toString(QStringLiteral("yyyyMMdd")).toInt();
    m_query = Query{++m_latestQuery, entrustTypeRadio->IsClicked() ? Entrust : Over, start, end, true};
    m_waitLimit.start();
    if (m_query.kind == Entrust) {
        currentView = Entrust;
        AppEntrustRequestData request;
        request.order_type = 1;
        request.strdate = start;
        request.enddate = end;
        request.type = QString::number(c);
        showTable(Entrust);
        emit sigGetHistoryEntrust(request);
    } else {
        currentView = Over;
        AppHistoryOverRequestData request;
        request.strdate = start;
        request.enddate = end;
        request.type = QStringLiteral("1");
        showTable(Over);
        emit sigGetHistoryOver(request);
    }
    if (m_query.open) {
        waitWidget_->raise();
        waitWidget_->show();
    }
}

void AppHistoryWidget::showTable(int view)
{
    if (view == Entrust) {
        entrustTable_->show();
        entrustTable_->setCurrentItem(nullptr);
        entrustTable_->setFocus(Qt::OtherFocusReason);
        overTable_->hide();
    } else if (view == Over) {
        entrustTable_->hide();
        overTable_->show();
        overTable_->setCurrentItem(nullptr);
        overTable_->setFocus(Qt::OtherFocusReason);
    }
}

void AppHistoryWidget::takeEntrustAnswer(int id, EntrustAnswer& answer)
{
    if (!m_query.open || id != m_query.id || m_query.kind != Entrust) return;
    if (answer.header.response_code != 0) {
        refused(answer.header);
        return;
    }
    entrustResponse.copyData(answer.getData());
    m_entrustNamesLooked = false;
    answered(true);
}

void AppHistoryWidget::takeOverAnswer(int id, HistoryOverAnswer& answer)
{
    if (!m_query.open || id != m_query.id || m_query.kind != Over) return;
    if (answer.header.response_code != 0) {
        refused(answer.header);
        return;
    }
    overResponse.details = answer.getData().details;
    m_overNamesLooked = false;
    answered(true);
}

void AppHistoryWidget::slotRespHistoryEntrust(EntrustAnswer& _data)
{
    takeEntrustAnswer(m_query.id, _data);
}

void AppHistoryWidget::slotRespHistoryOver(HistoryOverAnswer& _data)
{
    takeOverAnswer(m_query.id, _data);
}

void AppHistoryWidget::queryFailed(int id)
{
    if (!m_query.open || id != m_query.id) return;
    answered(false);
}

void AppHistoryWidget::queryFailed(int id, int transportError)
{
    if (!m_query.open || id != m_query.id) return;
    // 60: libcurl's peer verification failure.
    answered(false, transportError == 60 ? LTranslater::getTranstext(kTextIdentityUnverified) : QString());
}

void AppHistoryWidget::onWaitLimit()
{
    queryFailed(m_query.id);
}

QString AppHistoryWidget::refusalText(const ReceiveNomalHeader& header)
{
    // The web session itself has ended: only a new login to the terminal renews it.
    if (header.response_code == kWebNotLoggedIn) return LTranslater::getTranstext(kTextSessionEnded);
    const QString words = header.error_message.trimmed();
    if (words.isEmpty()) return LTranslater::getTranstext(kTextQueryRefused).arg(header.response_code);
    return LTranslater::getTranstext(kTextQueryRefusedWords).arg(header.response_code).arg(words);
}

void AppHistoryWidget::refused(const ReceiveNomalHeader& header)
{
    // A refusal is no empty history: the tables keep what they showed and the hint says why.
    // An answer without a code was never read: it failed as one that did not come.
    answered(false, header.response_code == kNoCode ? QString() : refusalText(header));
}

void AppHistoryWidget::answered(bool ok, const QString& why)
{
    m_query.open = false;
    m_waitLimit.stop();
    searchButton_->setEnabled(true);
    exportButton_->setEnabled(true);
    waitWidget_->hide();
    if (!ok) {
        hintLabel_->setText(why.isEmpty() ? LTranslater::getTranstext(9121) : why);
        hintLabel_->show();
        return;
    }
    searchText = searchEdit_->text().trimmed().toUpper();
    slotButtonToggled(marketId, true);
}

void AppHistoryWidget::slotBtnSearchClicked(bool)
{
    if (!queryEnabled) return;
    searchButton_->setEnabled(false);
    exportButton_->setEnabled(false);
    queryHistory();
}

void AppHistoryWidget::activate(const QString&)
{
    if (!queryEnabled) return;
    searchButton_->setEnabled(false);
    exportButton_->setEnabled(false);
    queryHistory();
}

void AppHistoryWidget::reSetSize()
{
    const int size = ScreensDpi::getInstance().getFontsize();
    const QString style = QStringLiteral("font-size:%1px").arg(size);
    font.setPixelSize(size);
    dateSeparatorLabel->setStyleSheet(style);
    for (PRadioButton* radio : marketRadios) radio->ReSetSize(size);
    for (PRadioButton* radio : typeRadios) radio->ReSetSize(size);
    for (QWidget* w : std::initializer_list<QWidget*>{searchEdit_, searchButton_, exportButton_, startDateEdit_, endDateEdit_})
        w->setStyleSheet(style);
    entrustTable_->ReSetSize();
    overTable_->ReSetSize();
    if (queryEnabled) {
        searchButton_->setEnabled(false);
        exportButton_->setEnabled(false);
        queryHistory();
    }
}

void AppHistoryWidget::selectView(int view)
{
    for (PRadioButton* radio : typeRadios)
        if (radio->IsClicked()) radio->ClearState();
    typeRadios[view]->SetClicked(true);
    currentView = entrustTypeRadio->IsClicked() ? Entrust : Over;
    showTable(currentView);
    if (!isHidden() && queryEnabled) {
        searchButton_->setEnabled(false);
        exportButton_->setEnabled(false);
        queryHistory();
    }
}

void AppHistoryWidget::slotHistoryTypeToggled(int, bool _flag)
{
    if (!_flag) return;
    currentView = entrustTypeRadio->IsClicked() ? Entrust : Over;
    showTable(currentView);
    if (!isHidden() && queryEnabled) {
        searchButton_->setEnabled(false);
        exportButton_->setEnabled(false);
        queryHistory();
    }
}

void AppHistoryWidget::SlotRadioClicked(PRadioButton* pbtn)
{
    for (PRadioButton* radio : marketRadios)
        if (radio->IsClicked()) radio->ClearState();
    pbtn->SetClicked(true);
    slotButtonToggled(marketId, true);
}

void AppHistoryWidget::slotButtonToggled(int _id, bool _flag)
{
    if (!_flag) return;
    allowedExchanges.clear();
    switch (_id) {
    case 0:
        allowedExchanges = {"SESH", "SESZ", "HKEX", "NASDAQ", "NYSE", "BATS", "FX"};
        break;
    case 1:
        allowedExchanges = {"HKEX"};
        break;
    case 2:
        allowedExchanges = {"NASDAQ", "NYSE", "BATS", "FX"};
        break;
    case 3:
        allowedExchanges = {"SESH", "SESZ"};
        break;
    default:
        break;
    }
    refreshCurrent();
    if (currentView == Entrust || currentView == Over) {
        CustomTable* table = currentView == Entrust ? entrustTable_ : overTable_;
        table->setCurrentItem(nullptr);
        table->setFocus(Qt::OtherFocusReason);
    }
}

void AppHistoryWidget::setSearchText(const QString& text)
{
    searchText = text;
    slotButtonToggled(marketId, true);
    waitWidget_->hide();
}

void AppHistoryWidget::slotSearchTextChanged(const QString& text)
{
    if (searchEdit_->text().isEmpty()) searchEdit_->setPlaceholderText(LTranslater::getTranstext(479));
    searchText = text.trimmed().toUpper();
    refreshCurrent();
}

void AppHistoryWidget::focusCurrentTable()
{
    if (currentView != Entrust && currentView != Over) return;
    CustomTable* table = currentView == Entrust ? entrustTable_ : overTable_;
    table->setCurrentItem(nullptr);
    table->setFocus(Qt::OtherFocusReason);
}

void AppHistoryWidget::clearTables()
{
    if (entrustTable_->rowCount() > 0) entrustTable_->clearRow();
    if (overTable_->rowCount() > 0) overTable_->clearRow();
}

void AppHistoryWidget::clearSelectState()
{
    if (entrustTable_->isVisible())
        entrustTable_->clearSelection();
    else if (overTable_->isVisible())
        overTable_->clearSelection();
    selectedStock.code.clear();
    selectedStock.exchange = -1;
}

void AppHistoryWidget::clearTableData()
{
    entrustResponse.details.clear();
    overResponse.details.clear();
    // A query still on its way belongs to the account that left: its answer is not shown.
    if (m_query.open) {
        m_query.open = false;
        m_waitLimit.stop();
        waitWidget_->hide();
        searchButton_->setEnabled(true);
        exportButton_->setEnabled(true);
    }
    entrustRows.clear();
    overRows.clear();
}

void AppHistoryWidget::refreshCurrent()
{
    if (currentView == Entrust) {
        refreshEntrust();
        entrustTable_->setCurrentItem(nullptr);
    } else if (currentView == Over) {
        refreshOver();
        overTable_->setCurrentItem(nullptr);
    }
}

void AppHistoryWidget::refreshEntrust()
{
    if (entrustTable_->rowCount() > 0) entrustTable_->clearRow();
    entrustRows.clear();
    entrustRows.reserve(entrustResponse.details.size());
    // The names of an answer are looked up once, not again on every filter or sort change.
    const bool english = LTranslater::lg == LTranslater::English && !m_entrustNamesLooked;
    m_entrustNamesLooked = true;
    StockSearchCache* cache = StockSearchCache::getInstance();
    for (AppEntrustResponseData_Node& record : entrustResponse.details) {
        if (english) {
            const StockSearch found =
                cache->quickGet(record.stock_info.code, Utility::webExChangeToInt(record.stock_info.exchange));
            if (found.kind != StockSearch::KindNone) record.stock_info.name = found.name;
        }
        if (allowedExchanges.contains(record.exchange) && record.code.contains(searchText)) entrustRows.append(record);
    }
    sortEntrust();
}

void AppHistoryWidget::resortEntrust()
{
    if (entrustTable_->rowCount() > 0) entrustTable_->clearRow();
    sortEntrust();
}

void AppHistoryWidget::sortEntrust()
{
    const int d = entrustHeaderOrder->getLogicalByVisual(entrustTable_->getSortCoulunm());
    if (d != -1 && !entrustRows.isEmpty()) {
        const QList<AppEntrustResponseData_Node>& r = entrustRows;
        // Keys parsed from texts once, not in every comparison.
        std::vector<qint64> keys;
        std::vector<double> prices;
        std::vector<QByteArray> codes;
        if (d == 0) {
            codes.reserve(static_cast<std::size_t>(r.size()));
            for (const auto& n : r) codes.push_back(n.stock_info.code.toUtf8());
        } else if (d == 9 || d == 10) {
            keys.reserve(static_cast<std::size_t>(r.size()));
            for (const auto& n : r)
                keys.push_back(d == 9 ? histTimeKey(n.orderdatetime) : n.order_seq.trimmed().toLongLong());
        } else if (d == 7) {
            prices.reserve(static_cast<std::size_t>(r.size()));
            for (const auto& n : r) prices.push_back(histNumber(n.avg_trade_price));
        }
        histSortRows(entrustRows, entrustTable_->sortIndicatorOrder(), [&](int a, int b) {
            const AppEntrustResponseData_Node& x = r[a];
            const AppEntrustResponseData_Node& y = r[b];
            switch (d) {
            case 0:
                return codes[static_cast<std::size_t>(a)] < codes[static_cast<std::size_t>(b)];
            case 1:
                return QString::compare(x.stock_info.name, y.stock_info.name, Qt::CaseSensitive) < 0;
            case 2:
                return QString::compare(x.orderstatusval, y.orderstatusval, Qt::CaseSensitive) < 0;
            case 3:
                return x.dir < y.dir;
            case 4:
                return x.orderprice < y.orderprice;
            case 5:
                return x.orderqty < y.orderqty;
            case 6:
                return x.matchqty < y.matchqty;
            case 7:
                return prices[static_cast<std::size_t>(a)] < prices[static_cast<std::size_t>(b)];
            case 9:
            case 10:
                return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
            default:
                return false;
            }
        });
    }
    entrustPagesShown = 0;
    loadEntrustPage(0);
}

void AppHistoryWidget::refreshOver()
{
    if (overTable_->rowCount() > 0) overTable_->clearRow();
    overRows.clear();
    overRows.reserve(overResponse.details.size());
    // The names of an answer are looked up once, not again on every filter or sort change.
    const bool english = LTranslater::lg == LTranslater::English && !m_overNamesLooked;
    m_overNamesLooked = true;
    StockSearchCache* cache = StockSearchCache::getInstance();
    for (AppHistoryOverResponseData_Node& record : overResponse.details) {
        if (english) {
            const StockSearch found =
                cache->quickGet(record.stock_info.code, Utility::webExChangeToInt(record.stock_info.exchange));
            if (found.kind != StockSearch::KindNone) record.stock_info.name = found.name;
        }
        if (allowedExchanges.contains(record.exchange) && record.code.contains(searchText)) overRows.append(record);
    }
    sortOver();
}

void AppHistoryWidget::resortOver()
{
    if (overTable_->rowCount() > 0) overTable_->clearRow();
    sortOver();
}

void AppHistoryWidget::sortOver()
{
    const int d = overHeaderOrder->getLogicalByVisual(overTable_->getSortCoulunm());
    if (d != -1 && !overRows.isEmpty()) {
        const QList<AppHistoryOverResponseData_Node>& r = overRows;
        std::vector<qint64> keys;
        std::vector<QByteArray> codes;
        if (d == 0) {
            codes.reserve(static_cast<std::size_t>(r.size()));
            for (const auto& n : r) codes.push_back(n.stock_info.code.toUtf8());
        } else if (d == 6 || d == 7) {
            keys.reserve(static_cast<std::size_t>(r.size()));
            for (const auto& n : r) keys.push_back(d == 7 ? histTimeKey(n.exchange_date) : n.matchtype.trimmed().toLongLong());
        }
        histSortRows(overRows, overTable_->sortIndicatorOrder(), [&](int a, int b) {
            const AppHistoryOverResponseData_Node& x = r[a];
            const AppHistoryOverResponseData_Node& y = r[b];
            switch (d) {
            case 0:
                return codes[static_cast<std::size_t>(a)] < codes[static_cast<std::size_t>(b)];
            case 1:
                return QString::compare(x.stock_info.name, y.stock_info.name, Qt::CaseSensitive) < 0;
            case 2:
                return x.dir < y.dir;
            case 3:
                return x.match_price < y.match_price;
            case 4:
                return x.match_qty < y.match_qty;
            case 5:
                return x.matchamt < y.matchamt;
            case 6:
            case 7:
                return keys[static_cast<std::size_t>(a)] < keys[static_cast<std::size_t>(b)];
            case 8:
                return QString::compare(x.depute_seq, y.depute_seq, Qt::CaseSensitive) < 0;
            case 9:
                return QString::compare(x.order_seq, y.order_seq, Qt::CaseSensitive) < 0;
            default:
                return false;
            }
        });
    }
    overPagesShown = 0;
    loadOverPage(0);
}

void AppHistoryWidget::loadEntrustPage(int page)
{
    const int first = page * kPageRows;
    const int last = std::min(first + kPageRows, static_cast<int>(entrustRows.size()));
    if (first >= last) return;
    {
        RowBatch batch(entrustTable_, first, last);
        for (int i = first; i < last; ++i) addEntrustRow(batch.row(i), entrustRows[i]);
    }
    ++entrustPagesShown;
    addVisibleCellWidgets(Entrust);
}

void AppHistoryWidget::loadOverPage(int page)
{
    const int first = page * kPageRows;
    const int last = std::min(first + kPageRows, static_cast<int>(overRows.size()));
    if (first >= last) return;
    {
        RowBatch batch(overTable_, first, last);
        for (int i = first; i < last; ++i) addOverRow(batch.row(i), overRows[i]);
    }
    ++overPagesShown;
    addVisibleCellWidgets(Over);
}

void AppHistoryWidget::addEntrustRow(int row, const AppEntrustResponseData_Node& record)
{
    CustomTable* t = entrustTable_;
    const int exchange = Utility::webExChangeToInt(record.stock_info.exchange);
    const Market::Quote::InstrumentKey key = Utility::convertKey(record.stock_info.code, exchange);
    auto put = [&](int design, QTableWidgetItem* item) { t->setItem(row, entrustColumnOf(design), item); };

    auto* code = new QTableWidgetItem(histCodeText(record.stock_info.code, record.stock_info.exchange));
    code->setFont(font);
    code->setData(Qt::UserRole, QVariant::fromValue(record));
    code->setData(kCodeRole, record.stock_info.code);
    code->setData(kExchangeRole, exchange);
    put(0, code);
    put(1, histItem(record.stock_info.name, font, kHistLeft));
    put(2, new QTableWidgetItem);
    auto* dirItem = new QTableWidgetItem;
    dirItem->setData(kHistRawRole, record.dir);
    put(3, dirItem);
    auto* price = histItem(Utility::doubleToString(record.orderprice, Utility::getEntrustPrec(key, record.orderprice)),
                           font, kHistRight);
    price->setData(kHistRawRole, record.orderprice);
    put(4, price);
    auto* qty = histItem(QString::number(record.orderqty), font, kHistRight);
    qty->setData(kHistRawRole, record.orderqty);
    put(5, qty);
    auto* matched = histItem(QString::number(record.matchqty), font, kHistRight);
    matched->setData(kHistRawRole, record.matchqty);
    put(6, matched);
    const double avg = histNumber(record.avg_trade_price);
    auto* avgItem = histItem(record.avg_trade_price.trimmed().isEmpty() ? QStringLiteral("--") : QString::number(avg, 'f', 4),
                             font, kHistRight);
    avgItem->setData(kHistRawRole, avg);
    put(7, avgItem);
    auto* amount = histItem(QString::number(record.matchamt, 'f', 4), font, kHistRight);
    amount->setData(kHistRawRole, record.matchamt);
    put(8, amount);
    put(9, histItem(record.orderdatetime, font, kHistRight));
    put(10, histItem(record.order_seq, font, kHistRight));
}

void AppHistoryWidget::addOverRow(int row, const AppHistoryOverResponseData_Node& record)
{
    CustomTable* t = overTable_;
    const int exchange = Utility::webExChangeToInt(record.stock_info.exchange);
    auto put = [&](int design, QTableWidgetItem* item) { t->setItem(row, overColumnOf(design), item); };

    auto* code = new QTableWidgetItem(histCodeText(record.stock_info.code, record.stock_info.exchange));
    code->setFont(font);
    code->setData(Qt::UserRole, QVariant::fromValue(record));
    code->setData(kCodeRole, record.stock_info.code);
    code->setData(kExchangeRole, exchange);
    put(0, code);
    put(1, histItem(record.stock_info.name, font, kHistLeft));
    auto* dirItem = new QTableWidgetItem;
    dirItem->setData(kHistRawRole, record.dir);
    put(2, dirItem);
    auto* price = histItem(QString::number(record.match_price, 'f', 4), font, kHistRight);
    price->setData(kHistRawRole, record.match_price);
    put(3, price);
    auto* qty = histItem(QString::number(record.match_qty), font, kHistRight);
    qty->setData(kHistRawRole, record.match_qty);
    put(4, qty);
    auto* amount = histItem(QString::number(record.matchamt, 'f', 4), font, kHistRight);
    amount->setData(kHistRawRole, record.matchamt);
    put(5, amount);
    put(6, histItem(histMatchType(matchTypeTexts, record.matchtype), font, kHistLeft));
    put(7, histItem(record.exchange_date, font, kHistRight));
    put(8, histItem(record.depute_seq, font, kHistRight));
    put(9, histItem(record.order_seq, font, kHistRight));
}

// The status and direction labels are widgets, dear to make and to style: only the rows in
// view get theirs, the others when they scroll into view.
void AppHistoryWidget::addVisibleCellWidgets(int view)
{
    const bool entrust = view == Entrust;
    if (!entrust && view != Over) return;
    CustomTable* t = entrust ? entrustTable_ : overTable_;
    const int rows = std::min(t->rowCount(), static_cast<int>(entrust ? entrustRows.size() : overRows.size()));
    if (rows <= 0) return;
    int top = t->rowAt(0);
    int bottom = t->rowAt(t->viewport()->height() - 1);
    if (top < 0) top = 0;
    if (bottom < 0 || bottom >= rows) bottom = rows - 1;
    QWidget* parent = t->viewport(); // made there, so the table need not move them over
    for (int row = top; row <= bottom; ++row) {
        if (entrust) {
            const int statusColumn = entrustColumnOf(2);
            if (t->cellWidget(row, statusColumn)) continue;
            const AppEntrustResponseData_Node& record = entrustRows[row];
            MyCellWidget* status = histCellLabel(
                record.orderstatus, getOrderStateStyleName(record.orderstatusval.trimmed().toInt()), font, parent);
            if (record.orderstatusval == QLatin1String("7")) status->setShowTip(true);
            if (!record.errormsg.isEmpty())
                status->setToolTip(QStringLiteral("<p>%1</p>").arg(record.errormsg.toHtmlEscaped()));
            t->setCellWidget(row, statusColumn, status);
            t->setCellWidget(row, entrustColumnOf(3), histCellLabel(getDirectionText(record.dir), QString(), font, parent));
        } else {
            const int dirColumn = overColumnOf(2);
            if (t->cellWidget(row, dirColumn)) continue;
            const AppHistoryOverResponseData_Node& record = overRows[row];
            t->setCellWidget(row, dirColumn,
                             histCellLabel(getDirectionText(record.dir), getDirectionColorName(0, record.dir), font, parent));
        }
    }
}

void AppHistoryWidget::onItemClicked(QTableWidgetItem* item, CustomTable* table, TableHeaderOrder* order)
{
    if (!item) return;
    const int row = item->row();
    QTableWidgetItem* first = table->item(row, order->getLogicalColumn(0));
    if (!first) return;
    selectStock(first->data(kCodeRole).toString(), first->data(kExchangeRole).toInt());
}

void AppHistoryWidget::selectStock(const QString& code, int exchange)
{
    if (code == selectedStock.code && exchange == selectedStock.exchange) return;
    if (exchange == 9) {
        const StockSearch us = StockSearchCache::getInstance()->usGet(code);
        if (us.kind != StockSearch::KindNone) exchange = us.exchange;
    }
    selectedStock.kind = StockSearch::KindFunction;
    selectedStock.target = 0;
    selectedStock.command = 4;
    selectedStock.exchange = exchange;
    selectedStock.code = code;
    emit sigHistoryClick(selectedStock);
}

QString AppHistoryWidget::getSaveDirectory()
{
    return m_chooseDirectory ? m_chooseDirectory() : QString();
}

void AppHistoryWidget::showMessage(int textNumber)
{
    if (m_showMessage) m_showMessage(LTranslater::getTranstext(394), LTranslater::getTranstext(textNumber));
}

bool AppHistoryWidget::writeEntrustBook(const QString& directory, const QStringList& titles,
                                        const QList<AppEntrustResponseData_Node>& rows, QString* path)
{
    ExportWorkbook book;
    if (!book.begin(directory)) return false;
    for (int i = 0; i < titles.size(); ++i) book.text(0, i, titles[i]);
    int r = 1;
    for (const AppEntrustResponseData_Node& n : rows) {
        const int exchange = Utility::webExChangeToInt(n.stock_info.exchange);
        book.text(r, 0, histCodeText(n.stock_info.code, n.stock_info.exchange));
        book.text(r, 1, n.stock_info.name);
        book.text(r, 2, n.orderstatus);
        // The English side keeps a space for the fill notice's sentence; a cell holds the word.
        book.text(r, 3, getDirectionText(n.dir).trimmed());
        book.text(r, 4, priceToTextByType(n.orderprice, exchange));
        book.number(r, 5, static_cast<double>(n.orderqty));
        book.number(r, 6, static_cast<double>(n.matchqty));
        book.text(r, 7, priceToTextByType(histNumber(n.avg_trade_price), exchange));
        book.number(r, 8, n.matchamt);
        book.text(r, 9, n.orderdatetime);
        book.text(r, 10, n.order_seq);
        ++r;
    }
    const QString written = book.commit(ExportWorkbook::timeStem(), QStringLiteral(".xlsx"));
    if (path) *path = written;
    return !written.isEmpty();
}

bool AppHistoryWidget::writeOverBook(const QString& directory, const QStringList& titles,
                                     const QList<AppHistoryOverResponseData_Node>& rows,
                                     const QMap<QString, QString>& matchTypeTexts, QString* path)
{
    ExportWorkbook book;
    if (!book.begin(directory)) return false;
    for (int i = 0; i < titles.size(); ++i) book.text(0, i, titles[i]);
    int r = 1;
    for (const AppHistoryOverResponseData_Node& n : rows) {
        book.text(r, 0, histCodeText(n.stock_info.code, n.stock_info.exchange));
        book.text(r, 1, n.stock_info.name);
        book.text(r, 2, getDirectionText(n.dir).trimmed());
        book.number(r, 3, n.match_price);
        book.number(r, 4, static_cast<double>(n.match_qty));
        book.number(r, 5, n.matchamt);
        book.text(r, 6, histMatchType(matchTypeTexts, n.matchtype));
        book.text(r, 7, n.exchange_date);
        book.text(r, 8, n.depute_seq);
        book.text(r, 9, n.order_seq);
        ++r;
    }
    const QString written = book.commit(ExportWorkbook::timeStem(), QStringLiteral(".xlsx"));
    if (path) *path = written;
    return !written.isEmpty();
}

void AppHistoryWidget::slotBtnOutExeclClicked(bool)
{
    if (currentView != Entrust && currentView != Over) return;
    const bool empty = currentView == Entrust ? entrustRows.isEmpty() : overRows.isEmpty();
    if (empty) {
        showMessage(865);
        return;
    }
    const QString directory = getSaveDirectory();
    if (directory.isEmpty()) return;
    std::shared_ptr<ExportGuard> guard = m_exportGuard;
    if (currentView == Entrust) {
        const QStringList titles = entrustTitles;
        const QList<AppEntrustResponseData_Node> rows = entrustRows;
        QtConcurrent::run(QThreadPool::globalInstance(), [guard, directory, titles, rows] {
            guard->report(writeEntrustBook(directory, titles, rows));
        });
    } else {
        const QStringList titles = overTitles;
        const QList<AppHistoryOverResponseData_Node> rows = overRows;
        const QMap<QString, QString> texts = matchTypeTexts;
        QtConcurrent::run(QThreadPool::globalInstance(), [guard, directory, titles, rows, texts] {
            guard->report(writeOverBook(directory, titles, rows, texts));
        });
    }
}

void AppHistoryWidget::slotExportFinished()
{
    showMessage(866);
}

void AppHistoryWidget::slotExportFailed()
{
    showMessage(9120);
}
