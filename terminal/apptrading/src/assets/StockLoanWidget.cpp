#include "StockLoanWidget.h"

#include "ArrowDelegate.h"
#include "LoanSearchLineEdit.h"
#include "LoanStockTableView.h"
#include "StockLoanTableModel.h"
#include "StockNumWidget.h"
#include "TradePrompts.h"

#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/ReadLocalDataBase.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/SystemSingleton.h>
#include <SarvikBLL/Utility.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/ShieldSpritKeyFilter.h>
#include <SarvikCommon/ReceiveNomalHeader.h>
#include <SarvikCommon/ResponseJsonTemplate.h>
#include <SarvikCommon/ResponseListDataTemplate.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/OmsErrorMessage.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {

QString tx(int n)
{
    return LTranslater::getTranstext(n);
}

// The trade requests' own texts: sent and awaiting its answer, of unknown outcome, and the
// questions before an identical order or another cancel of the same order goes.
constexpr int kTextAwaitingAnswer = 9663;
constexpr int kTextOutcomeUnknown = 9664;
constexpr int kTextRepeatUnanswered = 9662;
constexpr int kTextRepeatCancel = 9694;
// The ticket's and the page's own bound on the requests they follow.
constexpr int kMaxAwaited = 64;

// Set on a worker while it hands one request of a dialog to the channel, which names the
// request (sigOrderAwaiting) on that same thread before it leaves.
struct Naming {
    const void* owner = nullptr;
    int requestId = 0;
    std::function<void(int, const QString&)> named;
};
thread_local Naming* t_naming = nullptr;

void copyText(char* out, std::size_t size, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::memset(out, 0, size);
    std::memcpy(out, bytes.constData(), std::min<std::size_t>(size - 1, static_cast<std::size_t>(bytes.size())));
}

bool isExactlyZero(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return text != QLatin1String("--") && ok && v == 0;
}

double feeNumber(const QString& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : 0;
}

StockMarket marketOf(int exchange)
{
    if (exchange >= 9 && exchange <= 12) return StockMarketUSTotal;
    if (exchange == 7) return StockMarketHKTotal;
    return StockMarketCNTotal;
}

// "name(code.market)" of the form's stock: the stock's own market, so a Hong Kong stock
// opened from the order ticket is not shown as a US one. Before any stock: the lending
// market's "US".
QString stockTitle(const StockSearch& stock)
{
    const QString market = stock.exchange > 0 ? Utility::exchangeIntToShortName(stock.exchange) : QString();
    return QStringLiteral("%1(%2.%3)").arg(stock.name, stock.code, market.isEmpty() ? QStringLiteral("US") : market);
}

} // namespace

StockLoanWidget::Services StockLoanWidget::defaultServices()
{
    Services s;
    s.searchPage = [](const SendCanLoanStockList& request) {
        ResponseJsonTemplate<ReceiveNomalHeader, ResponseListDataTemplate<ReceiveLoanStockInfo>> response;
        StockService::getCanLoanStockList(request, response);
        SearchPage page;
        page.ok = response.getHeader().response_code == 0;
        if (page.ok) page.rows = response.getData();
        return page;
    };
    s.stockInfo = [](const QString& code, const QString& exchange) { return StockService::getStockBasicInfo(code, exchange); };
    s.tip = [] {
        QString tip;
        StockService::getCanLoanTip(tip);
        return tip;
    };
    s.insert = [](const QV::ReqStockLoanOrderInsert& r) { return OMSTradeChannel::getInstance()->reqInsertStockLoanOrder(r); };
    s.cancel = [](const QV::ReqStockLoanOrderCancel& r) { return OMSTradeChannel::getInstance()->reqCancelStockLoanOrder(r); };
    s.query = [](const QV::ReqQueryStockLoanOrder& r) { OMSTradeChannel::getInstance()->reqQueryLoanStockOrder(r); };
    s.loanOrders = [] { return OMSTradeChannel::getInstance()->getStockLoanList(); };
    s.lendable = [](const QString& code, int exchange, double price, double rate, StockMarket market) {
        int quantity = 0;
        OMSTradeChannel::getInstance()->getLoanSellNum(code, exchange, price, rate, quantity, 0, market, 0.0);
        return quantity;
    };
    s.loggedIn = [] { return LocalMemoryCache::getInstance()->getAccountLoginStatus(); };
    s.fundsAccount = [] { return SystemSingleton::getInstance()->getFoundsAccount(); };
    s.findStock = [](const QString& code, int exchange) { return StockSearchCache::getInstance()->quickGet(code, exchange); };
    s.findUsStock = [](const QString& code) { return StockSearchCache::getInstance()->usGet(code); };
    s.message = [](const QString& title, const QString& text, bool withCancel) {
        return showInfo(title, text, ScreensDpi::getInstance().getFontsize(), true, !withCancel, nullptr);
    };
    s.cancelWanted = [] { return ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::CancelOrderWindow); };
    s.confirmCancel = [](const QString& title, const QString& text) {
        return TradePrompts::DataBase(ReadLocalDataBase::CancelOrderWindow, title, text, false, nullptr);
    };
    s.confirmWanted = [] { return ReadLocalDataBase::GetInstance()->SearchDataBase(ReadLocalDataBase::TradingOrderWindow); };
    s.confirm = [](const QString& title, const QPoint& at, QList<QString>& lines) {
        return TradePrompts::DataBaseNew(ReadLocalDataBase::TradingOrderWindow, title, at, lines, 1);
    };
    s.askRepeat = [](const QString& title, const QString& text) { return TradePrompts::askRepeat(title, text, nullptr); };
    return s;
}

StockLoanWidget::StockLoanWidget(QWidget* parent) : StockLoanWidget(defaultServices(), parent) {}

StockLoanWidget::StockLoanWidget(const Services& services, QWidget* parent) : BaseDialog(parent), m_services(services)
{
    m_pool.setMaxThreadCount(4);
    setTitle(tx(1000), Qt::AlignLeft);
    build();
    m_searchTimer.setInterval(100);

    connect(m_searchEdit, &QLineEdit::textChanged, this, &StockLoanWidget::onSearchTextChanged);
    connect(&m_searchTimer, &QTimer::timeout, this, &StockLoanWidget::onSearchTimer);
    connect(m_searchEdit, &LoanSearchLineEdit::sigLineLeaved, this, &StockLoanWidget::onSearchLeft);
    connect(m_searchEdit, &LoanSearchLineEdit::sigSearchtFocus, this, [this] {
        if (!m_popup->isHidden()) m_popup->setFocus(Qt::OtherFocusReason);
    });
    connect(m_popup->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // Only a user's scroll to the bottom of a list longer than the popup asks for more; a
        // range that shrinks to nothing when the popup closes or empties does not.
        const QScrollBar* bar = m_popup->verticalScrollBar();
        if (!m_popup->isHidden() && bar->maximum() > 0 && value == bar->maximum()) searchCanLoanStock(true);
    });
    connect(m_submit, &QPushButton::clicked, this, &StockLoanWidget::onSubmit);
    OMSTradeChannel* channel = OMSTradeChannel::getInstance();
    connect(channel, &OMSTradeChannel::sigRtnInsertStockLoanOrder, this, &StockLoanWidget::onInsertLoanOrderError,
            Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigRespLoanStockList, this, &StockLoanWidget::onLoanOrderListChanged,
            Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigUpdateLoanStockPosition, this, &StockLoanWidget::onLoanPositionChanged,
            Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigRtnCancelStockLoanOrder, this, &StockLoanWidget::onCancelLoanOrderError,
            Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigForceLogout, this, &StockLoanWidget::onTradeLogout, Qt::QueuedConnection);
    // Raised inside the request on the sending worker: direct, so that the dialog learns the
    // request id of its own order or cancel before any answer can be delivered. The handler
    // reaches no dialog, only the naming its own worker set on that thread, so the channel
    // (which lives as long as the process) holds the one connection, not any dialog that may
    // be going on the GUI thread while another thread raises the signal.
    static const QMetaObject::Connection naming = connect(channel, &OMSTradeChannel::sigOrderAwaiting, channel,
            [](int requestId, const QString& description) { onRequestNamed(requestId, description); },
            Qt::DirectConnection);
    Q_UNUSED(naming);
    connect(channel, &OMSTradeChannel::sigOrderOutcomeUnknown, this,
            [this](int requestId) { onRequestOutcomeUnknown(requestId); }, Qt::QueuedConnection);
    connect(channel, &OMSTradeChannel::sigOrderAnswered, this,
            [this](int requestId, int errorId) { onRequestAnswered(requestId, errorId); }, Qt::QueuedConnection);
    connect(m_orderView, &QAbstractItemView::clicked, this, &StockLoanWidget::onOrderListClicked);
    connect(m_popup, &QAbstractItemView::clicked, this, &StockLoanWidget::onCanLoanStockChosen);
    connect(m_popup, &LoanStockTableView::sigInderEnter, this, &StockLoanWidget::onCanLoanStockChosen);
    connect(m_popup, &LoanStockTableView::sigListLeaved, this, &StockLoanWidget::onSearchLeft);

    run([this, tip = m_services.tip] {
        const QString text = tip ? tip() : QString();
        QMetaObject::invokeMethod(this, [this, text] {
            if (!text.isEmpty()) m_tipLabel->setText(text);
            emit sigTipGetOver();
        }, Qt::QueuedConnection);
    });
    reSetSize();
}

StockLoanWidget::~StockLoanWidget()
{
    // Workers post back to this dialog; none may outlive it.
    m_pool.waitForDone();
    // The children are destroyed after this dialog's part of the object is gone; their last
    // signals (the edit losing the focus) must not reach it.
    for (QObject* child : {static_cast<QObject*>(m_searchEdit), static_cast<QObject*>(m_popup),
                           static_cast<QObject*>(m_popup->verticalScrollBar()), static_cast<QObject*>(m_orderView),
                           static_cast<QObject*>(m_submit)})
        QObject::disconnect(child, nullptr, this, nullptr);
}

void StockLoanWidget::run(std::function<void()> job)
{
    m_pool.start(std::move(job));
}

void StockLoanWidget::build()
{
    m_content = new QWidget(this);
    const auto label = [this](const QString& text) {
        auto* l = new QLabel(text, m_content);
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return l;
    };
    m_stockLabel = label(tx(1001));
    m_searchEdit = new LoanSearchLineEdit(m_content);
    m_searchEdit->setObjectName(QStringLiteral("tradeTlk"));
    m_searchEdit->setFixedHeight(28);
    m_searchEdit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_searchEdit->installEventFilter(new ShieldSpritKeyFilter(m_searchEdit));
    m_quantityLabel = label(tx(1002));
    m_quantity = new StockNumWidget(m_content);
    m_quantity->setFixedHeight(28);
    m_quantity->getPLineEdit()->setPlaceholderText(tx(1011));
    m_quantity->getPLineEdit()->setAlignment(Qt::AlignCenter);
    m_lendableLabel = label(tx(1004));
    m_lendableValue = label(QStringLiteral("0"));
    m_lendableValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lendableValue->setToolTip(tx(1035));
    m_lombardLabel = label(tx(1003));
    m_lombardLabel->setFixedWidth(120);
    m_lombardValue = label(QStringLiteral("--"));
    m_lombardValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lombardValue->setFixedWidth(30);
    m_feeLabel = label(tx(1005));
    m_feeLabel->setFixedWidth(140);
    m_feeValue = label(QStringLiteral("--"));
    m_feeValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_tipTitle = label(tx(394));
    m_tipLabel = new QLabel(QStringLiteral("1.%1\n2.%2\n3.%3").arg(tx(1007), tx(1008), tx(1009)), m_content);
    m_tipLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_tipLabel->setWordWrap(true);
    m_submit = new QPushButton(tx(1006), m_content);
    m_submit->setObjectName(QStringLiteral("sellButton"));
    m_submit->setFixedHeight(30);
    m_stateLine = new QLabel(m_content);
    m_stateLine->setObjectName(QStringLiteral("loanStateLine"));
    m_stateLine->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_stateLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_stateLine->setWordWrap(true);
    m_stateLine->hide();

    m_grid = new QGridLayout;
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(7);
    m_grid->addWidget(m_stockLabel, 0, 0, 1, 1);
    m_grid->addWidget(m_searchEdit, 0, 1, 1, 3);
    m_grid->addWidget(m_quantityLabel, 1, 0, 1, 1);
    m_grid->addWidget(m_quantity, 1, 1, 1, 3);
    m_grid->addItem(new QSpacerItem(20, 5, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 0);
    m_grid->addWidget(m_lendableLabel, 3, 0);
    m_grid->addWidget(m_lendableValue, 3, 1);
    m_grid->addWidget(m_lombardLabel, 3, 2);
    m_grid->addWidget(m_lombardValue, 3, 3);
    m_grid->addWidget(m_feeLabel, 4, 0, 1, 1);
    m_grid->addWidget(m_feeValue, 4, 1, 1, 3);
    m_grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 5, 0);
    m_grid->addWidget(m_tipTitle, 6, 0, 1, 1);
    m_grid->addWidget(m_tipLabel, 7, 0, 1, 4);
    m_grid->addWidget(m_submit, 8, 0, 1, 4);
    m_grid->addWidget(m_stateLine, 9, 0, 1, 4);

    const auto makeView = [this](int kind, const char* name, const char* header, int rowHeight, const QList<int>& texts,
                                 StockLoanTableModel*& model, ArrowDelegate*& delegate) {
        auto* view = new LoanStockTableView(m_content);
        view->setObjectName(QLatin1String(name));
        view->horizontalHeader()->setObjectName(QLatin1String(header));
        view->horizontalHeader()->setMinimumHeight(30);
        view->verticalHeader()->setDefaultSectionSize(rowHeight);
        model = new StockLoanTableModel(view);
        model->setKind(kind);
        QStringList headers;
        for (int n : texts) headers << tx(n);
        if (kind == 1) model->setSearchHeader(headers);
        else model->setOrderHeader(headers);
        model->setColumnCountValue(headers.size());
        delegate = new ArrowDelegate(view);
        delegate->setKind(kind);
        view->setModel(model);
        view->setItemDelegate(delegate);
        return view;
    };
    m_popup = makeView(1, "SearchLoanStockView", "SearchLoanStockHeader", 40, {1001, 1022, 373, 375}, m_popupModel,
                       m_popupDelegate);
    m_popup->hide();
    m_orderView = makeView(2, "OrderLoanStockView", "OrderLoanStockHeader", 50, {1001, 1031, 480, 452}, m_orderModel,
                           m_orderDelegate);

    m_mainLayout = new QHBoxLayout(m_content);
    m_mainLayout->setContentsMargins(10, 10, 17, 10);
    m_mainLayout->setSpacing(6);
    m_mainLayout->addLayout(m_grid, 1);
    m_mainLayout->addWidget(m_orderView, 1);
    setContentWidget(m_content);
}

void StockLoanWidget::clearInput()
{
    m_armed = false;
    m_searchEdit->clear();
    m_armed = true;
    m_quantity->clearLine();
    m_lendableValue->setText(QStringLiteral("0"));
    m_lombardValue->setText(QStringLiteral("--"));
    m_feeValue->setText(QStringLiteral("--"));
}

void StockLoanWidget::updateLoginState()
{
    m_submit->setText(tx(m_services.loggedIn() ? 1006 : 567));
}

void StockLoanWidget::writeSearchText(const QString& text)
{
    if (m_searchEdit->text() == text) return; // no change, so no textChanged to swallow
    m_armed = false;
    m_searchEdit->setText(text);
    m_armed = true;
    // A name longer than the edit shows its start, not the market suffix at its end.
    m_searchEdit->home(false);
}

void StockLoanWidget::onSearchTextChanged(const QString&)
{
    if (!m_armed) {
        m_armed = true;
        return;
    }
    m_countdown = 3;
    if (!m_searchTimer.isActive()) m_searchTimer.start();
    m_cursor.clear();
    ++m_search;
    m_pageInFlight = false;
    m_lastPageSeen = false;
}

void StockLoanWidget::onSearchTimer()
{
    if (m_countdown > 0) {
        --m_countdown;
        return;
    }
    m_searchTimer.stop();
    if (m_searchEdit->text().isEmpty()) {
        onCanLoanStockFinished(0, {});
        return;
    }
    m_popup->verticalScrollBar()->setValue(0);
    searchCanLoanStock(false);
}

void StockLoanWidget::searchCanLoanStock(bool nextPage)
{
    const QString text = m_searchEdit->text();
    if (text.isEmpty()) return;
    // A later page only once the first has come, one request at a time, none after the last.
    if (nextPage && (m_cursor.isEmpty() || m_lastPageSeen)) return;
    if (m_pageInFlight) return;
    m_pageInFlight = true;
    SendCanLoanStockList request;
    request.code = text;
    request.min_order_seq = nextPage ? m_cursor : QString();
    const quint64 search = m_search;
    run([this, request, search, nextPage, fetch = m_services.searchPage, findUs = m_services.findUsStock] {
        SearchPage page = fetch(request);
        for (ReceiveLoanStockInfo& row : page.rows) {
            const StockSearch stock = findUs(row.stock_info.code);
            if (!stock.code.isEmpty()) {
                row.name = stock.name;
                row.stock_info.exchange = QString::number(stock.exchange);
            }
        }
        QMetaObject::invokeMethod(this, [this, search, nextPage, page] { onSearchPage(search, nextPage, page); },
                                  Qt::QueuedConnection);
    });
}

void StockLoanWidget::onSearchPage(quint64 search, bool nextPage, const SearchPage& page)
{
    if (search != m_search) return; // the text has changed since
    m_pageInFlight = false;
    if (!page.ok) {
        onCanLoanStockFinished(0, {});
        return;
    }
    if (page.rows.isEmpty()) {
        m_lastPageSeen = true;
        if (!nextPage) onCanLoanStockFinished(0, {});
        return;
    }
    m_cursor = page.rows.last().stock_info.code;
    onCanLoanStockFinished(nextPage ? 1 : 0, page.rows);
}

void StockLoanWidget::onCanLoanStockFinished(int mode, const QList<ReceiveLoanStockInfo>& rows)
{
    emit sigGetCanLoanStockFinished(mode);
    if (rows.isEmpty() && mode == 0 && !m_popup->isHidden()) {
        m_popupModel->setCanLoanList({});
        m_popup->hide();
        return;
    }
    if (m_popup->isHidden()) {
        const QRect edit = m_searchEdit->geometry();
        m_popup->setGeometry(edit.x(), edit.bottom() + 2, edit.width() + 100, 230);
        m_popup->raise();
        const int u = m_popup->width() / 5;
        m_popup->setColumnWidth(0, 2 * u);
        for (int c = 1; c < 4; ++c) m_popup->setColumnWidth(c, u);
        m_popup->show();
    }
    if (mode == 0) m_popupModel->setCanLoanList(rows);
    else m_popupModel->appendCanLoanList(rows);
}

void StockLoanWidget::onCanLoanStockChosen(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const auto row = index.data(StockLoanTableModel::RecordRole).value<ReceiveLoanStockInfo>();
    const int exchange = row.stock_info.exchange.toInt();
    if (row.stock_info.code == m_stock.code && exchange == m_stock.exchange) return;
    const StockSearch stock = m_services.findStock(row.stock_info.code, exchange);
    if (stock.code.isEmpty()) return;
    loadStock(stock);
    m_popup->hide();
}

void StockLoanWidget::onSearchLeft()
{
    if (m_searchEdit->hasFocus() || m_popup->hasFocus()) return;
    if (!m_popup->isHidden()) m_popup->hide();
    writeSearchText(stockTitle(m_stock));
}

void StockLoanWidget::loadStock(const StockSearch& stock)
{
    const quint64 load = ++m_load;
    const bool loggedIn = m_services.loggedIn();
    const QString account = loggedIn ? m_services.fundsAccount() : QString();
    run([this, stock, load, loggedIn, account, info = m_services.stockInfo, query = m_services.query] {
        const ServiceStockInfo result = info(stock.code, Utility::exchangeIntToWebExchange(stock.exchange));
        // The stock and its figures travel together to the GUI thread.
        QMetaObject::invokeMethod(this, [this, load, stock, result] { onStockData(load, stock, result); },
                                  Qt::QueuedConnection);
        if (loggedIn) {
            QV::ReqQueryStockLoanOrder r;
            std::memset(&r, 0, sizeof r);
            copyText(r.Acct, sizeof r.Acct, account);
            query(r);
        }
    });
}

void StockLoanWidget::startLoadStock()
{
    loadStock(m_stock);
}

void StockLoanWidget::onStockData(quint64 load, const StockSearch& stock, const ServiceStockInfo& info)
{
    if (load != m_load) return; // a newer load is on its way
    m_stock = stock;
    m_info = info;
    writeSearchText(stockTitle(stock));
    if (info.isMargin) {
        updateLoanSellNum();
        m_lombardValue->setText(info.lombardRate);
        m_feeValue->setText(feeText(info.locateFee, info.minLocateFee, currencyText(stock.exchange)));
        m_quantity->m_lotSize = stock.tradingUnit;
    } else {
        m_quantity->clearLine();
        m_lendableValue->setText(QStringLiteral("0"));
        m_lombardValue->setText(QStringLiteral("--"));
        m_feeValue->setText(QStringLiteral("--"));
    }
    emit sigStockDataFinished();
}

QString StockLoanWidget::currencyText(int exchange)
{
    // The fees are charged in the stock's own market's currency.
    return tx(exchange == 7 ? 174 : 175);
}

QString StockLoanWidget::feeText(const QString& locateFee, const QString& minFee, const QString& currency)
{
    QString text;
    if (!isExactlyZero(locateFee)) text = tx(1019).arg(locateFee, currency);
    if (!isExactlyZero(minFee)) {
        const QString part = tx(1020).arg(minFee, currency);
        text = text.isEmpty() ? part : text + QStringLiteral("\uFF0C") + part;
    }
    return text.isEmpty() ? tx(1021) : text;
}

QString StockLoanWidget::confirmFeeText(const QString& locateFee, const QString& minFee, int quantity,
                                        const QString& currency)
{
    if (isExactlyZero(locateFee) && isExactlyZero(minFee)) return tx(1021);
    const double perShare = feeNumber(locateFee) * quantity;
    const double minimum = feeNumber(minFee);
    const double fee = perShare > minimum ? perShare : minimum;
    if (fee == 0) return QStringLiteral("--");
    return QString::number(fee, 'f', 3) + currency;
}

QString StockLoanWidget::omsErrorText(int errorId)
{
    QString key = QString::number(errorId);
    if (errorId == 3006) key += QLatin1Char('4');
    return OmsErrorMessage::errorMsg(key);
}

void StockLoanWidget::updateLoanSellNum()
{
    m_lendable = m_services.lendable(m_stock.code, m_stock.exchange, m_info.lastPrice, m_info.marginImpawnRate,
                                     marketOf(m_stock.exchange));
    // Shares are borrowed in whole lots of the stock's trading unit, as they are then sold.
    if (m_stock.tradingUnit > 1 && m_lendable > 0) m_lendable -= m_lendable % m_stock.tradingUnit;
    m_lendableValue->setText(m_lendable != 0 ? QStringLiteral("%1%2").arg(m_lendable).arg(tx(m_lendable == 1 ? 9701 : 210))
                                             : QStringLiteral("0"));
}

void StockLoanWidget::onLoanPositionChanged(const QString& code, int exchange)
{
    if (code == m_stock.code && exchange == m_stock.exchange) updateLoanSellNum();
}

void StockLoanWidget::onSubmit()
{
    // A second click or a held Enter while this order is being confirmed or sent sends nothing.
    if (m_submitting) return;
    if (!m_services.loggedIn()) {
        emit sigLogin();
        return;
    }
    QString typed = m_quantity->getLText();
    const QString quantityText = typed;
    typed.remove(QLatin1Char(','));
    bool ok = false;
    const int quantity = typed.toInt(&ok, 10);
    m_submitting = true;
    const auto done = [this] { m_submitting = false; };
    if (!ok || quantity <= 0) {
        m_services.message(tx(394), tx(740), false);
        done();
        return;
    }
    if (quantity > m_lendable && m_services.message(tx(394), tx(1026), true) != 1) {
        done();
        return;
    }
    if (m_services.confirmWanted()) {
        QList<QString> lines;
        QString code = m_stock.code;
        if (m_stock.instrumentType != 0x20000) code += QLatin1Char('.') + Utility::exchangeIntToShortName(m_stock.exchange);
        lines << code << tx(1000) << quantityText << tx(269)
              << confirmFeeText(m_info.locateFee, m_info.minLocateFee, quantity, currencyText(m_stock.exchange));
        if (m_services.confirm(tx(1023), pos() + QPoint(50, 50), lines) != 1) {
            done();
            return;
        }
    }
    // As for the ticket's orders: while one alike has no answer, the same goes again only when
    // the trader says so.
    if (awaitsLoanOrderAlike(m_stock.code, m_stock.exchange, quantity)
        && !(m_services.askRepeat && m_services.askRepeat(tx(394), tx(kTextRepeatUnanswered)))) {
        done();
        return;
    }
    QV::ReqStockLoanOrderInsert r;
    std::memset(&r, 0, sizeof r);
    copyText(r.Acct, sizeof r.Acct, m_services.fundsAccount());
    r.Exch = Utility::omsInstrumentExchange(m_stock.exchange);
    copyText(r.Code, sizeof r.Code, m_stock.code);
    r.Vol = quantity;
    r.TIF = static_cast<QV::TimeInForceType>(2);
    m_errorShown = false;
    AwaitedLoan awaited;
    awaited.code = m_stock.code;
    awaited.exchange = m_stock.exchange;
    awaited.volume = quantity;
    for (const LoanStockOrder& o : m_services.loanOrders ? m_services.loanOrders() : m_loanOrders)
        if (o.code == awaited.code && o.volume == quantity && marketOf(o.exchange) == marketOf(awaited.exchange))
            awaited.knownIds.insert(o.orderId);
    sendLoanRequest(awaited, [r, insert = m_services.insert] { return insert(r); }, [this](int result) {
        m_submitting = false;
        // An order that never left has no answer to come: said now. One the order system
        // already answered (its "not connected") is not told twice.
        if (result != 0 && !m_errorShown) {
            m_errorShown = true;
            m_services.message(tx(394), tx(464) + QStringLiteral(":   ") + tx(511), false);
        }
    });
}

void StockLoanWidget::sendLoanRequest(const AwaitedLoan& prepared, std::function<int()> send,
                                      std::function<void(int)> done)
{
    run([this, prepared, send = std::move(send), done = std::move(done)] {
        Naming naming;
        naming.owner = this;
        naming.named = [this, prepared](int requestId, const QString& description) {
            AwaitedLoan awaited = prepared;
            awaited.requestId = requestId;
            awaited.description = description;
            // Posted before the request leaves: its answer, queued after it, finds it here.
            QMetaObject::invokeMethod(this, [this, awaited] { onRequestAwaiting(awaited); }, Qt::QueuedConnection);
        };
        t_naming = &naming;
        const int result = send();
        t_naming = nullptr;
        const int requestId = naming.requestId;
        // Queued to this dialog, which waits for its workers before it goes.
        QMetaObject::invokeMethod(this, [this, requestId, result, done] {
            onRequestLeft(requestId, result);
            if (done) done(result);
        }, Qt::QueuedConnection);
    });
}

void StockLoanWidget::onRequestNamed(int requestId, const QString& description)
{
    // Any thread: only a request a dialog's worker is handing over right now on this thread,
    // and only the first name it gets.
    Naming* naming = t_naming;
    if (!naming || !naming->named) return;
    naming->requestId = requestId;
    const auto named = std::move(naming->named);
    naming->named = nullptr;
    named(requestId, description);
}

void StockLoanWidget::onRequestAwaiting(const AwaitedLoan& awaited)
{
    m_awaited.append(awaited);
    while (m_awaited.size() > kMaxAwaited) m_awaited.removeFirst();
    updateRequestState();
}

void StockLoanWidget::onRequestLeft(int requestId, int result)
{
    // Not sent: the channel awaits nothing, and neither does the dialog.
    if (result == 0 || requestId == 0) return;
    onRequestAnswered(requestId, result);
}

void StockLoanWidget::onRequestOutcomeUnknown(int requestId)
{
    for (AwaitedLoan& a : m_awaited)
        if (a.requestId == requestId) a.unknown = true;
    updateRequestState();
}

void StockLoanWidget::onRequestAnswered(int requestId, int errorId)
{
    for (int i = 0; i < m_awaited.size(); ++i) {
        if (m_awaited.at(i).requestId != requestId) continue;
        // An order accepted before its report: the report that follows is this order's.
        if (errorId == 0 && !m_awaited.at(i).cancel) {
            m_acceptedUnreported.append(m_awaited.at(i));
            while (m_acceptedUnreported.size() > kMaxAwaited) m_acceptedUnreported.removeFirst();
        }
        m_awaited.removeAt(i);
        updateRequestState();
        return;
    }
}

void StockLoanWidget::settleByReports(const QList<LoanStockOrder>& orders)
{
    const int before = m_awaited.size();
    const auto alike = [](const AwaitedLoan& a, const LoanStockOrder& o) {
        return !a.cancel && !a.knownIds.contains(o.orderId) && a.code == o.code && a.volume == o.volume
               && marketOf(a.exchange) == marketOf(o.exchange);
    };
    for (const LoanStockOrder& o : orders) {
        // An order that no longer queues: what became of it is the outcome of its cancels.
        if (o.status != QV::ORDER_STATUS_PENDING && o.status != QV::ORDER_STATUS_NEW) {
            for (int i = m_awaited.size() - 1; i >= 0; --i)
                if (m_awaited.at(i).cancel && m_awaited.at(i).orderId == o.orderId) m_awaited.removeAt(i);
        }
        // A new order alike is the report of the oldest loan order that can be it, one accepted
        // before one still awaited; the others know it as another's from then on.
        bool taken = false;
        for (QList<AwaitedLoan>* list : {&m_acceptedUnreported, &m_awaited}) {
            for (int i = 0; i < list->size() && !taken; ++i) {
                if (!alike(list->at(i), o)) continue;
                list->removeAt(i);
                taken = true;
            }
        }
        if (!taken) continue;
        for (QList<AwaitedLoan>* list : {&m_acceptedUnreported, &m_awaited})
            for (AwaitedLoan& a : *list)
                if (!a.cancel) a.knownIds.insert(o.orderId);
    }
    if (m_awaited.size() != before) updateRequestState();
}

bool StockLoanWidget::awaitsLoanOrderAlike(const QString& code, int exchange, int volume) const
{
    for (const AwaitedLoan& a : m_awaited)
        if (!a.cancel && a.code == code && a.volume == volume && marketOf(a.exchange) == marketOf(exchange)) return true;
    return false;
}

const StockLoanWidget::AwaitedLoan* StockLoanWidget::awaitedCancel(const QString& orderId) const
{
    const AwaitedLoan* found = nullptr;
    for (const AwaitedLoan& a : m_awaited)
        if (a.cancel && a.orderId == orderId && (!found || !a.unknown)) found = &a;
    return found;
}

void StockLoanWidget::updateRequestState()
{
    // The requests of unknown outcome first, the latest on top; then those awaiting their answer.
    QStringList lines;
    for (bool unknown : {true, false})
        for (int i = m_awaited.size() - 1; i >= 0; --i)
            if (m_awaited.at(i).unknown == unknown)
                lines << tx(unknown ? kTextOutcomeUnknown : kTextAwaitingAnswer).arg(m_awaited.at(i).description);
    const QString text = lines.join(QLatin1Char('\n'));
    m_stateLine->setText(text);
    m_stateLine->setToolTip(text);
    m_stateLine->setVisible(!text.isEmpty());
}

void StockLoanWidget::onInsertLoanOrderError(const QV::RspInfoField& info)
{
    if (m_errorShown) return;
    m_errorShown = true;
    const QString message = info.ErrorID != 0 ? omsErrorText(info.ErrorID) : QString();
    m_services.message(tx(394), tx(464) + QStringLiteral(":   ") + message, false);
}

void StockLoanWidget::onCancelLoanOrderError(const QV::RspInfoField& info)
{
    if (info.ErrorID == 0) return;
    QString message = omsErrorText(info.ErrorID);
    if (message.isEmpty()) message = QStringLiteral("Oms Error Id = %1").arg(info.ErrorID);
    m_services.message(tx(440), tx(464) + QStringLiteral(":   ") + message, false);
}

void StockLoanWidget::onLoanOrderListChanged(const QV::RspInfoField& info)
{
    if (info.ErrorID != 0) return;
    // Reports end what they answer also while the dialog is hidden.
    if ((!m_awaited.isEmpty() || !m_acceptedUnreported.isEmpty()) && m_services.loanOrders) settleByReports(m_services.loanOrders());
    if (isHidden()) return;
    const QList<LoanStockOrder> before = m_loanOrders;
    m_loanOrders = m_services.loanOrders();
    m_orderModel->setLoanOrders(m_loanOrders);
    // A loan order new to the list (the trader's own borrow, as its report arrives) is brought
    // into view wherever the channel put it.
    // Scrolled once the view has laid the new rows out (a scroll bar may come with them); the
    // row is looked up again by its order id then.
    if (before.isEmpty()) return;
    for (int row = m_loanOrders.size() - 1; row >= 0; --row) {
        if (before.contains(m_loanOrders.at(row))) continue;
        QMetaObject::invokeMethod(this, [this, id = m_loanOrders.at(row).orderId] {
            // The last row goes to the bottom by the scroll bar's end: the per-item scroll of a
            // row that does not fit evenly leaves the last one cut.
            for (int r = 0; r < m_loanOrders.size(); ++r) {
                if (m_loanOrders.at(r).orderId != id) continue;
                if (r == m_loanOrders.size() - 1) m_orderView->scrollToBottom();
                else m_orderView->scrollTo(m_orderModel->index(r, 0));
            }
        }, Qt::QueuedConnection);
        break;
    }
}

void StockLoanWidget::onTradeLogout()
{
    // The channel forgets what it awaited of the session; so does the dialog.
    m_awaited.clear();
    m_acceptedUnreported.clear();
    m_cancelsLeaving.clear();
    updateRequestState();
    m_loanOrders.clear();
    m_orderModel->setLoanOrders({});
    updateLoginState();
}

void StockLoanWidget::onOrderListClicked(const QModelIndex& index)
{
    if (!index.isValid()) return;
    const auto row = index.data(StockLoanTableModel::RecordRole).value<LoanStockOrder>();
    if (index.column() == 3) {
        const QString operation = index.data(StockLoanTableModel::ChangeOrOperationRole).toString();
        if (operation == QLatin1String("--")) return;
        if (operation == tx(1018)) {
            StockSearch stock = m_services.findStock(row.code, row.exchange);
            if (stock.code.isEmpty()) return;
            stock.kind = 0;
            stock.command = 1;
            emit sigSendStock(stock);
        } else if (operation == tx(458)) {
            cancelLoanOrder(row);
        }
        return;
    }
    const StockSearch stock = m_services.findStock(row.code, row.exchange);
    if (!stock.code.isEmpty()) loadStock(stock);
}

void StockLoanWidget::cancelLoanOrder(const LoanStockOrder& row)
{
    const AwaitedLoan* earlier = awaitedCancel(row.orderId);
    // One cancel at a time: while the last one awaits its answer, nothing goes.
    if (m_cancelsLeaving.contains(row.orderId) || (earlier && !earlier->unknown)) return;
    const QString named = row.name + QStringLiteral("  ") + row.code + QStringLiteral("  ") + QString::number(row.volume);
    // The answer's own event loop may see pushes, so the order is looked up again by its id
    // afterwards.
    const auto stillQueued = [this, &row] {
        bool queued = false;
        for (const LoanStockOrder& o : m_services.loanOrders ? m_services.loanOrders() : m_loanOrders)
            if (o.orderId == row.orderId) queued = o.status == QV::ORDER_STATUS_PENDING || o.status == QV::ORDER_STATUS_NEW;
        return queued;
    };
    if (earlier) {
        // Again after one of unknown outcome: one question, whatever the flags say.
        const QString text = named + QStringLiteral("\n") + tx(kTextRepeatCancel);
        if (!m_services.askRepeat || !m_services.askRepeat(tx(440), text) || !stillQueued()) return;
    } else if (m_services.cancelWanted && m_services.cancelWanted()) {
        // Asked first, as a cancel of today's orders is.
        const QString text = tx(9700) + QStringLiteral("\n") + named + QStringLiteral("\n") + tx(454)
                             + QStringLiteral(": ") + row.orderId;
        if (!m_services.confirmCancel || m_services.confirmCancel(tx(440), text) != 1 || !stillQueued()) return;
    }
    // The question's loop may have let another cancel of it go meanwhile.
    const AwaitedLoan* meanwhile = awaitedCancel(row.orderId);
    if (m_cancelsLeaving.contains(row.orderId) || (meanwhile && !meanwhile->unknown)) return;
    // The order's own code and exchange, whatever stock the form shows.
    QV::ReqStockLoanOrderCancel r;
    std::memset(&r, 0, sizeof r);
    copyText(r.Code, sizeof r.Code, row.code);
    r.Exch = Utility::omsInstrumentExchange(row.exchange);
    copyText(r.OrdID, sizeof r.OrdID, row.orderId);
    AwaitedLoan awaited;
    awaited.cancel = true;
    awaited.orderId = row.orderId;
    const QString id = row.orderId;
    m_cancelsLeaving.insert(id);
    sendLoanRequest(awaited, [r, cancel = m_services.cancel] { return cancel(r); }, [this, id](int result) {
        m_cancelsLeaving.remove(id);
        // A cancel that never left has no answer to come: said now.
        if (result != 0) m_services.message(tx(440), tx(464) + QStringLiteral(":   ") + tx(511), false);
    });
}

void StockLoanWidget::reSetSize()
{
    const int s = ScreensDpi::getInstance().getFontsize(ScreensDpi::getInstance().getCurrentIndex());
    const QString small = QStringLiteral("font-size:%1px;").arg(s - 1);
    const QString large = QStringLiteral("font-size:%1px;").arg(s + 1);
    for (QWidget* w : {static_cast<QWidget*>(m_lendableLabel), static_cast<QWidget*>(m_lendableValue),
                       static_cast<QWidget*>(m_lombardLabel), static_cast<QWidget*>(m_lombardValue),
                       static_cast<QWidget*>(m_feeLabel), static_cast<QWidget*>(m_feeValue),
                       static_cast<QWidget*>(m_tipTitle), static_cast<QWidget*>(m_tipLabel)})
        w->setStyleSheet(small);
    // In the colour of the ticket's line of the same requests.
    m_stateLine->setStyleSheet(small + QStringLiteral("color:#F0A030;"));
    for (QWidget* w : {static_cast<QWidget*>(m_stockLabel), static_cast<QWidget*>(m_quantityLabel),
                       static_cast<QWidget*>(m_searchEdit)})
        w->setStyleSheet(large);
}

void StockLoanWidget::resizeEvent(QResizeEvent* event)
{
    BaseDialog::resizeEvent(event);
    m_orderView->setFixedWidth(width() / 2 - 6);
    const QRect edit = m_searchEdit->geometry();
    m_popup->setGeometry(edit.x(), edit.bottom(), edit.width(), 150);
    // The columns share what the frame and the vertical scroll bar leave, so the last one
    // (the operation and its title) is never cut under the bar.
    const int share = m_orderView->width() - 2 * m_orderView->frameWidth()
                      - m_orderView->verticalScrollBar()->sizeHint().width();
    const int u = std::max(0, share) / 5;
    int widths[4] = {2 * u - 10, u + 30, u - 10, u - 10};
    if (LTranslater::lg != 0) {
        widths[1] = u - 10;
        widths[2] = u + 20;
        widths[3] = u;
    }
    // A title wider than its column ("Qty/Filled") takes the room from the name column,
    // whose long names end in an ellipsis anyway.
    QHeaderView* header = m_orderView->horizontalHeader();
    const QFontMetrics fm(header->font());
    for (int c = 1; c < 4; ++c) {
        const int need = fm.horizontalAdvance(m_orderModel->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 8;
        if (widths[c] < need) {
            widths[0] -= need - widths[c];
            widths[c] = need;
        }
    }
    for (int c = 0; c < 4; ++c) m_orderView->setColumnWidth(c, std::max(0, widths[c]));
}
