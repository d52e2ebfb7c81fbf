// Drives the real SarvikStation through its widgets for the end-to-end test. Loaded into the
// program with LD_PRELOAD by the test only; it does nothing unless QV_E2E_LOG names its log.
//   QV_E2E_LOG       file of progress lines ("step ...", "ok ...", "missing ...", "failed ...")
//   QV_E2E_SHOTS     folder of the screenshots
//   QV_E2E_ACCOUNT, QV_E2E_PASSWORD   the demo account typed into the login dialog
//   QV_E2E_SCENARIO  "tour" (log in, look around, close: exit 0), "logout" (log in, log out:
//                    exit 100 and a restart; the restarted instance closes its login dialog),
//                    "language" (log in, switch the language: exit 101 and a restart; the
//                    restarted instance logs in, shows its main window and closes it), "idle"
//                    (log in and wait: the test ends the program), "singlestock" (log in, open
//                    the single-stock page, pick stocks, switch periods, add an overlay and an
//                    own price, open the four-chart window and F10, look at the lower tab area,
//                    close: exit 0; company-profile addresses are recorded as "url ..." lines)
//                    "market" (log in, work the market page: markets, blocks, sort, scroll,
//                    overflow, a stock added to the watch list from the block, the watch list
//                    with a row dragged, its order kept and a stock removed, the order book
//                    folded; close: exit 0), "marketnorights" (log in as the user without
//                    rights: the notice bar and the purchase panel, the block file reloaded
//                    (the driver writes "block file wanted" and waits for the file
//                    QV_E2E_BLOCK_FLAG), log out: exit 100 and a restart), "trading"
//                    (log in, open the trading page, log the trade account in with
//                    QV_E2E_TRADE_PASSWORD, binding the device with the code the test writes to
//                    QV_E2E_SMS_FILE, place, change and cancel an order, place one the test
//                    fills ("fill order <id>" lines), look at the messages, positions, assets
//                    and lending, query a year of history, export a history page and the
//                    positions into QV_E2E_EXPORT_DIR, move panels ("panel NAME L T W H" lines),
//                    close: exit 0) or "tradingagain" (log in, open the trading page, log its
//                    panels, restore the default layout, log them again ("default ..."), log
//                    out: exit 100; the restarted instance logs QV_E2E_OTHER_ACCOUNT in with
//                    QV_E2E_OTHER_PASSWORD, then its trade account, and checks that every order
//                    and deal listed is of QV_E2E_OTHER_FUNDS; close: exit 0) or "heldstart"
//                    (the start-up's own window while the server holds it: Exit, exit -1).
//   Lines "stall N ms in STEP" name each time the event loop kept the driver's 50 ms timer
//   waiting over 100 ms more, "longest stall ..." lines (the run's and each step's) close a
//   run; "page built: CLASS in N ms" the page builds of a main window that builds its
//   pages as its own children (one that builds them under its content stack, one a turn, shows
//   them in the steps' stalls); "pick to painted N ms"
//   the single-stock tour's watch-list picks, from the click to the time-share chart painted
//   with the new stock's minutes.
//   Lines "geometry L T W H" and "available L T W H" give the main window's place and its
//   screen's available area.
#include <KLineViewKit/TimerPannal.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SarvikBLL/FrameManager.h>
#include <SarvikBLL/LoanStockOrder.h>
#include <SarvikBLL/LocalMemoryCache.h>
#include <SarvikBLL/OMSTradeChannel.h>
#include <SarvikBLL/OptionStockCache.h>
#include <SarvikBLL/datacenter/StockDataCenter.h>
#include <SarvikBLL/StockSearchCache.h>
#include <SarvikBLL/Utility.h>
#include <SarvikLoglinDilog/CustomLogCombox.h>
#include <SarvikLoglinDilog/LoginSettingWidget.h>
#include <SarvikLoglinDilog/LoginWidget.h>
#include <SarvikLoglinDilog/SarvikLoglinDilog.h>
#include <SarvikSelfStock/SelfStockList.h>
#include <SarvikSignalStock/SarvikSignalStock.h>
#include <SharedGlobals/LTranslater.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QChildEvent>
#include <QApplication>
#include <QDesktopServices>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QTableWidget>
#include <QPixmap>
#include <QPointer>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The lending dialog's order list answers its whole row and its operation text in these roles.
constexpr int kLoanRecordRole = Qt::UserRole;
constexpr int kLoanOperationRole = Qt::UserRole + 6;

// Records the addresses the terminal would open in the browser.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::function<void(const QUrl&)> onOpen;
public slots:
    void open(const QUrl& url)
    {
        if (onOpen) onOpen(url);
    }
};

class Driver : public QObject {
public:
    struct Step {
        QString name;
        std::function<bool()> poll;  // true when done
        int limitMs;
        bool required;
    };

    Driver() : QObject(qApp)
    {
        m_clock.start();
        m_log.setFileName(QString::fromLocal8Bit(qgetenv("QV_E2E_LOG")));
        m_log.open(QIODevice::Append | QIODevice::Text);
        m_shots = QString::fromLocal8Bit(qgetenv("QV_E2E_SHOTS"));
        if (!m_shots.isEmpty()) QDir().mkpath(m_shots);
        m_account = QString::fromLocal8Bit(qgetenv("QV_E2E_ACCOUNT"));
        m_password = QString::fromLocal8Bit(qgetenv("QV_E2E_PASSWORD"));
        m_limitMs = qEnvironmentVariableIntValue("QV_E2E_LIMIT_MS"); // shorter limits when trying it by hand
        const QString scenario = QString::fromLocal8Bit(qgetenv("QV_E2E_SCENARIO"));
        const QStringList arguments = QCoreApplication::arguments();
        const bool restarted = arguments.contains(QStringLiteral("switchrwhfuser"), Qt::CaseInsensitive) ||
                               arguments.contains(QStringLiteral("language"), Qt::CaseInsensitive);
        write(QStringLiteral("start %1%2").arg(scenario, restarted ? QStringLiteral(" restarted") : QString()));
        if (restarted && scenario == QStringLiteral("language")) buildRestartedLogin();
        else if (restarted && scenario == QStringLiteral("tradingagain")) buildOtherAccount();
        else if (restarted) buildRestarted();
        else buildLogin(scenario);
        if (scenario == QStringLiteral("trading")) qApp->installEventFilter(this); // the pages' build times
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Driver::tick);
        m_timer.start();
    }

private:
    void write(const QString& line)
    {
        m_log.write(QStringLiteral("[%1 ms] %2\n").arg(m_clock.elapsed()).arg(line).toUtf8());
        m_log.flush();
    }

    static QWidget* topLevel(const char* className, const QString& objectName = QString())
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (className && !w->inherits(className)) continue;
            if (!objectName.isEmpty() && w->objectName() != objectName) continue;
            return w;
        }
        return nullptr;
    }

    template <typename T>
    static T* anyChild(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible())
                if (T* c = w->findChild<T*>(name)) return c;
        return nullptr;
    }

    void shot(QWidget* w, const QString& name)
    {
        if (!w || m_shots.isEmpty()) return;
        w->grab().save(m_shots + QLatin1Char('/') + name + QStringLiteral(".png"));
        write(QStringLiteral("screenshot %1").arg(name));
    }

    SarvikLoglinDilog* loginDialog() const { return qobject_cast<SarvikLoglinDilog*>(topLevel("SarvikLoglinDilog")); }

    bool loginReady()
    {
        SarvikLoglinDilog* d = loginDialog();
        if (!d) return false;
        auto* account = d->loginPage()->findChild<CustomLogCombox*>(QStringLiteral("userEd"));
        QPushButton* ok = nullptr;
        for (QPushButton* b : d->settingPage()->findChildren<QPushButton*>(QStringLiteral("loginButton")))
            if (b->text() == LTranslater::getTranstext(12)) ok = b;
        return account && (!ok || ok->isEnabled()) && !account->areaInfo().area_country_code.isEmpty();
    }

    // A beta build asks for the user agreement first: tick the box once its countdown ran out
    // and agree. Done when the login dialog is up.
    bool agreement()
    {
        if (loginDialog()) return true;
        QWidget* statement = topLevel("DutyStatement");
        if (!statement) return false;
        auto* box = statement->findChild<QAbstractButton*>(QStringLiteral("setting"));
        auto* agree = statement->findChild<QAbstractButton*>(QStringLiteral("passwd"));
        if (!box || !agree || !box->isEnabled()) return false;
        if (!m_agreementShot) {
            shot(statement, QStringLiteral("e2e-agreement"));
            m_agreementShot = true;
        }
        if (!box->isChecked()) QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(5, box->height() / 2));
        if (agree->isEnabled()) QTimer::singleShot(0, agree, [agree] { agree->click(); });
        return false;
    }

    void typeAccount(SarvikLoglinDilog* d)
    {
        auto* account = d->loginPage()->findChild<QLineEdit*>(QStringLiteral("userEd"));
        auto* password = d->loginPage()->findChild<QLineEdit*>(QStringLiteral("IdCodeEd"));
        account->clear();
        QTest::keyClicks(account, m_account);
        password->clear();
        QTest::keyClicks(password, m_password);
        QTest::mouseClick(d->loginPage()->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
    }

    // The main window, once it is up and active.
    void addMainWindowSteps(const QString& picture)
    {
        m_steps.push_back({QStringLiteral("main window"), [this] {
                               QWidget* w = topLevel(nullptr, QStringLiteral("SarvikSolution"));
                               if (!w || !w->isActiveWindow()) {
                                   if (w) w->activateWindow();
                                   return false;
                               }
                               write(QStringLiteral("main window shown %1 ms after the application started").arg(m_clock.elapsed()));
                               m_main = w;
                               return true;
                           },
                           180000, true});
        // Let the pages and the bottom bar fill (quotes, ticker) before the picture.
        m_steps.push_back({QStringLiteral("main window filled"), [this] { return settle(3000); }, 10000, true});
        m_steps.push_back({QStringLiteral("main window picture"), [this, picture] {
                               writeGeometry();
                               shot(m_main, picture);
                               if (QWidget* bottom = anyChild<QWidget>(QStringLiteral("bottomLsv")))
                                   shot(bottom->parentWidget(), picture + QStringLiteral("-bottom"));
                               else write(QStringLiteral("missing bottom bar (\"bottomLsv\")"));
                               return true;
                           },
                           1000, true});
    }

    void writeGeometry()
    {
        const QRect g = m_main->geometry();
        write(QStringLiteral("geometry %1 %2 %3 %4").arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height()));
        if (QScreen* screen = m_main->screen()) {
            const QRect a = screen->availableGeometry();
            write(QStringLiteral("available %1 %2 %3 %4").arg(a.left()).arg(a.top()).arg(a.width()).arg(a.height()));
        }
    }

    // A start-up the server holds: the agreement, then the start-up's own window, whose Exit
    // ends the program. "outage window shown N" gives the moment on the machine's monotonic
    // clock (milliseconds), for the test to compare with the held request's.
    void addHeldStartSteps()
    {
        m_steps.push_back({QStringLiteral("outage window"), [this] {
                               if (topLevel("DutyStatement")) {
                                   agreement();
                                   return false;
                               }
                               QWidget* outage = topLevel(nullptr, QStringLiteral("startupOutage"));
                               auto* exit = outage ? outage->findChild<QPushButton*>(QStringLiteral("cancelButton")) : nullptr;
                               if (!exit) return false;
                               QElapsedTimer now;
                               now.start();
                               write(QStringLiteral("outage window shown %1").arg(now.msecsSinceReference()));
                               shot(outage, QStringLiteral("e2e-outage-held"));
                               QTimer::singleShot(0, exit, [exit] { exit->click(); });
                               return true;
                           },
                           180000, true});
    }

    // The user agreement, the login dialog and the account typed in, its picture first.
    void addLoginSteps(const QString& readyStep, const QString& typeStep, const QString& picture)
    {
        m_steps.push_back({QStringLiteral("user agreement"), [this] { return agreement(); }, 120000, true});
        m_steps.push_back({readyStep, [this] { return loginReady(); }, 120000, true});
        m_steps.push_back({typeStep, [this, picture] {
                               SarvikLoglinDilog* d = loginDialog();
                               shot(d, picture);
                               typeAccount(d);
                               return true;
                           },
                           1000, true});
    }

    void buildLogin(const QString& scenario)
    {
        if (scenario == QStringLiteral("heldstart")) {
            addHeldStartSteps();
            return;
        }
        addLoginSteps(QStringLiteral("login dialog ready"), QStringLiteral("type the account"), QStringLiteral("e2e-login"));
        addMainWindowSteps(scenario == QStringLiteral("tour") ? QStringLiteral("e2e-main")
                                                              : QStringLiteral("e2e-main-%1").arg(scenario));
        if (scenario == QStringLiteral("idle")) return;
        if (scenario == QStringLiteral("singlestock")) {
            addSingleStockSteps();
            return;
        }
        if (scenario == QStringLiteral("language")) {
            m_steps.push_back({QStringLiteral("open settings"), [this] { return openSettings(); }, 1000, true});
            m_steps.push_back({QStringLiteral("switch the language"), [this] {
                                   QWidget* s = topLevel("MenuSettingWindow");
                                   if (!s) return false;
                                   QAbstractButton* other = nullptr;
                                   QAbstractButton* save = nullptr;
                                   const QString english = LTranslater::getTranstext(721);
                                   const QString chinese = LTranslater::getTranstext(720);
                                   for (QAbstractButton* b : s->findChildren<QAbstractButton*>()) {
                                       if (b->objectName() == QStringLiteral("systemBtn")) save = b;
                                       if (b->text() == english || b->text() == chinese)
                                           if (!b->isChecked()) other = b;
                                   }
                                   if (!other || !save) return false;
                                   shot(s, QStringLiteral("e2e-settings-language"));
                                   other->click();
                                   // The save ends the event loop with 101: logged before it.
                                   writeGeometry();
                                   QTimer::singleShot(0, save, [save] { save->click(); });
                                   return true;
                               },
                               10000, true});
            return;
        }
        if (scenario.startsWith(QStringLiteral("market"))) {
            addMarketSteps();
            return;
        }
        if (scenario == QStringLiteral("trading")) {
            addTradingSteps();
            return;
        }
        if (scenario == QStringLiteral("tradingagain")) {
            addTradingAgainSteps();
            return;
        }
        if (scenario == QStringLiteral("logout")) {
            addLogOutStep();
            return;
        }
        m_steps.push_back({QStringLiteral("open settings"), [this] { return openSettings(); }, 1000, true});
        m_steps.push_back({QStringLiteral("settings window"), [this] {
                               QWidget* s = topLevel("MenuSettingWindow");
                               if (!s) return false;
                               shot(s, QStringLiteral("e2e-settings"));
                               s->close();
                               return true;
                           },
                           10000, false});
        m_steps.push_back({QStringLiteral("type into the main window"), [this] {
                               m_main->activateWindow();
                               QTest::keyClick(m_main, Qt::Key_6);
                               QTest::keyClick(m_main, Qt::Key_0);
                               return true;
                           },
                           1000, true});
        m_steps.push_back({QStringLiteral("search popup"), [this] {
                               QWidget* p = topLevel("SpiritWindow");
                               if (!p) return false;
                               if (!m_searchTyped) {
                                   // Later keys go where the focus now is: the popup's input line.
                                   if (QWidget* focus = QApplication::focusWidget()) QTest::keyClicks(focus, QStringLiteral("0070"));
                                   m_searchTyped = true;
                               }
                               if (!settle(1500)) return false;
                               shot(p, QStringLiteral("e2e-search"));
                               p->hide();
                               return true;
                           },
                           10000, false});
        m_steps.push_back({QStringLiteral("switch line"), [this] { return switchLine(); }, 30000, false});
        m_steps.push_back({QStringLiteral("close the main window"), [this] {
                               m_main->close();
                               return true;
                           },
                           1000, true});
    }

    static QWidget* visibleOf(const char* className)
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible()) continue;
            if (top->inherits(className)) return top;
            for (QWidget* w : top->findChildren<QWidget*>())
                if (w->inherits(className) && w->isVisible()) return w;
        }
        return nullptr;
    }

    static void sendStock(const QString& code, int exchange, int target)
    {
        StockSearch s = StockSearchCache::getInstance()->quickGet(code, exchange);
        if (s.kind != 0) return;
        s.target = target;
        FrameManager::getInstance()->FrameManagerSendMessage(s);
    }

    // Chooses a period of the chart title bar by its row (0 time-share, 1 day).
    bool choosePeriod(int row)
    {
        auto* periods = anyChild<QAbstractItemView>(QStringLiteral("klineTitleLsv"));
        if (!periods || !periods->model() || periods->model()->rowCount() <= row) return false;
        periods->setCurrentIndex(periods->model()->index(row, 0));
        return true;
    }

    void add(const char* name, std::function<bool()> poll, int limitMs = 30000, bool required = true)
    {
        m_steps.push_back({QString::fromLatin1(name), std::move(poll), limitMs, required});
    }

    // The tool menu's log-out button (the menu itself may be hidden): the terminal ends with 100
    // and starts again.
    void addLogOutStep()
    {
        m_steps.push_back({QStringLiteral("log out"), [this] {
                               if (auto* button = m_main->findChild<QAbstractButton*>(QStringLiteral("radiusLBtn"))) {
                                   QTimer::singleShot(0, button, [button] { button->click(); });
                               } else {
                                   write(QStringLiteral("missing log-out button (\"radiusLBtn\"): leaving the loop with 100"));
                                   QCoreApplication::exit(100);
                               }
                               return true;
                           },
                           1000, true});
    }

    void addSingleStockSteps()
    {
        m_urls.onOpen = [this](const QUrl& url) { write(QStringLiteral("url %1").arg(url.toString(QUrl::FullyEncoded))); };
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_urls, "open");
        // A stock addressed to the page brings it to the front, as the navigation does.
        add("open the single-stock page", [] {
            if (visibleOf("SarvikSignalStock")) return true;
            sendStock(QStringLiteral("00700"), 7, 3);
            return false;
        });
        add("watch list and order book", [this] { return settle(3000); });
        add("single-stock page picture", [this] {
            shot(visibleOf("SarvikSignalStock"), QStringLiteral("e2e-single-page"));
            return true;
        });
        // Watch-list picks as a user clicks them, each timed until the time-share chart has
        // painted the new stock's minutes.
        for (int n = 1; n <= 3; ++n)
            add("pick a stock in the watch list", [this, n] { return pickToPainted(n); }, 40000, false);
        add("pick a stock in the search popup", [this] {
            sendStock(QStringLiteral("00388"), 7, 1);
            return settle(2000);
        });
        add("time-share period", [this] { return choosePeriod(0) && settle(3000); });
        add("day period and back", [this] {
            if (!m_dayShown) {
                if (!choosePeriod(1)) return false;
                m_dayShown = true;
                return false;
            }
            if (!settle(3000)) return false;
            shot(visibleOf("KLineWidget"), QStringLiteral("e2e-single-day"));
            return choosePeriod(0);
        });
        add("overlay picker (F3)", [this] {
            QWidget* chart = visibleOf("TimerMainWidget");
            if (!chart) return false;
            QWidget* picker = nullptr;
            for (QWidget* w : chart->findChildren<QWidget*>())
                if (w->inherits("TimerSpiritWindow") && w->isVisible()) picker = w;
            if (!picker) {
                // The terminal turns F3 into its key command for the page in front.
                chart->setFocus();
                QTest::keyClick(m_main, Qt::Key_F3);
                return false;
            }
            if (!m_overlayTyped) {
                if (QWidget* input = picker->findChild<QLineEdit*>()) QTest::keyClicks(input, QStringLiteral("00005"));
                m_overlayTyped = true;
                return false;
            }
            if (!settle(1000)) return false;
            shot(picker, QStringLiteral("e2e-single-picker"));
            QTest::keyClick(picker, Qt::Key_Return);
            return true;
        });
        add("own price (F12)", [this] {
            QWidget* chart = visibleOf("TimerMainWidget");
            if (!chart) return false;
            QWidget* window = topLevel("SelfPriceWindow");
            if (!window) {
                QTest::keyClick(chart, Qt::Key_F12);
                return false;
            }
            auto* price = window->findChild<QDoubleSpinBox*>();
            const QList<QPushButton*> buttons = window->findChildren<QPushButton*>(QStringLiteral("lightBuleBtn"));
            if (!price || buttons.size() < 2) return false;
            price->setValue(price->value() > 0 ? price->value() : 300.0);
            shot(window, QStringLiteral("e2e-single-ownprice"));
            QTimer::singleShot(0, buttons.last(), [b = buttons.last()] { b->click(); });
            return true;
        });
        add("time-share picture", [this] {
            if (!settle(3000)) return false;
            shot(visibleOf("KLineWidget"), QStringLiteral("e2e-single-timeshare"));
            return true;
        });
        add("four-chart window", [this] {
            QWidget* group = topLevel("GroupTimerWindow");
            if (!group) {
                if (auto* b = anyChild<QAbstractButton>(QStringLiteral("klineGroupBtn"))) b->click();
                return false;
            }
            if (!settle(3000)) return false;
            shot(group, QStringLiteral("e2e-single-fourcharts"));
            QTest::keyClick(group, Qt::Key_Escape);
            return true;
        });
        add("company profile (F10)", [this] {
            if (!m_f10Sent) {
                m_main->activateWindow();
                QTest::keyClick(m_main, Qt::Key_F10);
                m_f10Sent = true;
            }
            return settle(1000);
        });
        add("lower tab area", [this] {
            auto* shrink = anyChild<QAbstractButton>(QStringLiteral("klineBottomShrinkBtn"));
            if (!shrink) return false;
            if (!shrink->isChecked()) shrink->click();
            if (!settle(2000)) return false;
            shot(visibleOf("KLineWidget"), QStringLiteral("e2e-single-lowerarea"));
            shot(visibleOf("DishWidget"), QStringLiteral("e2e-single-orderbook"));
            return true;
        }, 20000, false);
        add("close the main window", [this] {
            m_main->close();
            return true;
        }, 1000);
    }

    // The time-share chart's price panel of the single-stock page (not the order book's small
    // chart, nor the four-chart window's).
    static TimerPannal* timeSharePanel(QWidget* page)
    {
        if (!page) return nullptr;
        for (TimerPannal* panel : page->findChildren<TimerPannal*>()) {
            if (!panel->isVisible()) continue;
            for (QWidget* up = panel->parentWidget(); up && up != page; up = up->parentWidget())
                if (up->inherits("TimerMainWidget")) return panel;
        }
        return nullptr;
    }

    // The watch list's painted rows on view, top to bottom.
    static QList<QWidget*> watchRows(SarvikSignalStock* page)
    {
        QList<QWidget*> rows;
        if (!page || !page->watchList()) return rows;
        for (QWidget* w : page->watchList()->findChildren<QWidget*>())
            if (w->inherits("OptionStockNodeItem") && w->isVisible() && !w->visibleRegion().isEmpty()) rows << w;
        std::sort(rows.begin(), rows.end(),
                  [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return rows;
    }

    // The next pick goes on from the row after the last one tried.
    void restartPick()
    {
        if (m_pick.panel) m_pick.panel->removeEventFilter(this);
        const int row = m_pick.row;
        m_pick = PickState();
        m_pick.row = row;
    }

    // True when the panel shows the page's picked stock with points: the page clears the
    // panel when its stock changes and takes only that stock's minutes after it.
    bool pickPainted() const
    {
        auto* page = m_pick.page.data();
        auto* panel = m_pick.panel.data();
        if (!page || !panel || !(page->currentStock() == m_pick.picked)) return false;
        double max = 0;
        double min = 0;
        panel->getMaxMin(max, min);
        return max > 0;
    }

    // One timed pick: clicks the next watch-list row that changes the page's stock (a click on
    // the row already shown changes nothing), then waits for the price panel's first paint of
    // the new stock's minutes; the time ends once that paint's turn of the event loop is over.
    // Slow or missing paints are logged, never a failure.
    bool pickToPainted(int n)
    {
        PickState& p = m_pick;
        if (p.paintedMs >= 0) {
            write(QStringLiteral("pick to painted %1 ms (pick %2: %3 -> %4, first paint after %5 ms)")
                      .arg(p.paintedMs).arg(n).arg(p.before.code, p.picked.code).arg(p.paintStartMs));
            restartPick();
            return true;
        }
        if (p.clock.isValid()) {
            if (p.clock.elapsed() < kPickLimitMs) return false;
            write(QStringLiteral("pick to painted: no paint of %1's minutes within %2 ms (pick %3)")
                      .arg(p.picked.code).arg(kPickLimitMs).arg(n));
            restartPick();
            return true;
        }
        auto* page = qobject_cast<SarvikSignalStock*>(visibleOf("SarvikSignalStock"));
        TimerPannal* panel = timeSharePanel(page);
        if (!panel) {
            choosePeriod(0);
            return false;
        }
        // The chart of the stock before has filled, so the click starts from a quiet page.
        if (!settle(1500)) return false;
        const QList<QWidget*> rows = watchRows(page);
        if (rows.size() < 2) return false;
        p.page = page;
        p.panel = panel;
        p.before = page->currentStock();
        for (int tried = 0; tried < rows.size(); ++tried, ++p.row) {
            QWidget* row = rows[p.row % rows.size()];
            panel->installEventFilter(this);
            p.clock.start();
            QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, QPoint(row->width() / 3, row->height() / 2));
            if (!(page->currentStock() == p.before) && !page->currentStock().code.isEmpty()) {
                p.picked = page->currentStock();
                ++p.row;
                return false;
            }
            panel->removeEventFilter(this);
            p.clock.invalidate();
        }
        write(QStringLiteral("pick to painted: no watch-list row changed the page's stock (pick %1)").arg(n));
        return true;
    }

    // The market page's widgets of one class, in creation order.
    QList<QWidget*> marketParts(const char* className) const
    {
        QList<QWidget*> out;
        QWidget* page = nullptr;
        for (QWidget* w : m_main->findChildren<QWidget*>())
            if (w->inherits("SarvikMarket")) page = w;
        if (!page) return out;
        for (QWidget* w : page->findChildren<QWidget*>())
            if (w->inherits(className) && w->isVisible()) out.append(w);
        return out;
    }

    // Presses the tier button of a class whose name holds `word` (else the nth); true once the
    // table had time to fill.
    bool pressTier(const char* className, int n, const QString& picture, const QString& word = QString())
    {
        if (!m_pressed) {
            const QList<QWidget*> buttons = marketParts(className);
            QWidget* target = n < 0 ? (buttons.isEmpty() ? nullptr : buttons.last()) : buttons.value(n);
            if (!word.isEmpty())
                for (QWidget* b : buttons)
                    if (b->accessibleName().contains(word)) {
                        target = b;
                        break;
                    }
            if (!target) return false;
            QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(8, target->height() / 2));
            m_pressed = true;
            return false;
        }
        if (!settle(2500)) return false;
        m_pressed = false;
        shot(m_main, picture);
        return true;
    }

    // Points at the overflow arrow until the popup of the blocks that did not fit shows.
    bool overflowPopup()
    {
        QWidget* arrow = nullptr;
        for (QWidget* w : marketParts("QLabel"))
            if (w->objectName() == QStringLiteral("downLabel")) arrow = w;
        if (!arrow) return false;
        if (QWidget* popup = topLevel("HoverTierWidget")) {
            if (!settle(500)) return false;
            shot(popup, QStringLiteral("e2e-market-overflow"));
            popup->hide();
            return true;
        }
        QWidget* menu = arrow->parentWidget()->parentWidget();
        const QPoint at = arrow->mapTo(menu, arrow->rect().center());
        QMouseEvent move(QEvent::MouseMove, at, arrow->mapToGlobal(arrow->rect().center()), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(menu, &move);
        return false;
    }


    // The watch list as the cache holds it, "code:exchange" in its order.
    static QStringList watchKeys()
    {
        QStringList keys;
        if (OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache())
            for (const StockSearch& s : cache->list()) keys << QStringLiteral("%1:%2").arg(s.code).arg(s.exchange);
        return keys;
    }

    // The market table's painted rows on view, top to bottom.
    QList<QWidget*> marketRows() const
    {
        QList<QWidget*> rows = marketParts("PaintWidget");
        std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
        return rows;
    }

    // Opens the row menu of the nth row on view and triggers its entry of text `entry`; false
    // (the menu closed again) when that row's menu does not offer it.
    bool rowMenuEntry(int n, int entry)
    {
        const QList<QWidget*> rows = marketRows();
        if (rows.size() <= n) return false;
        QWidget* row = rows[n];
        QTest::mouseClick(row, Qt::RightButton, Qt::NoModifier, QPoint(40, row->height() / 2));
        const QString text = LTranslater::getTranstext(entry);
        for (QWidget* w : marketParts("QMenu")) {
            auto* menu = static_cast<QMenu*>(w);
            QAction* wanted = nullptr;
            for (QAction* a : menu->actions())
                if (a->isVisible() && a->text() == text) wanted = a;
            menu->hide();
            if (wanted) {
                wanted->trigger();
                return true;
            }
        }
        return false;
    }

    // What the market scenario's watch-list steps carry from one step to the next.
    struct WatchState {
        QStringList before;
        QStringList afterDrag;
        QString added;
        int row = 0;
        bool asked = false;
        QElapsedTimer refreshed;
    };

    // The watch list as the web now stores it: the cache asks again on its own thread (at most
    // once a second), as it does on the server's change notice.
    static QStringList storedWatchKeys(WatchState& w)
    {
        if (!w.refreshed.isValid() || w.refreshed.elapsed() >= 1000) {
            w.refreshed.start();
            if (OptionStockCache* cache = LocalMemoryCache::getInstance()->getOptionStockCache())
                QMetaObject::invokeMethod(cache, [cache] { cache->dealStockListChange(); }, Qt::QueuedConnection);
        }
        return watchKeys();
    }

    void addWatchListEditSteps(const std::shared_ptr<WatchState>& w)
    {
        // In the block: a stock the watch list lacks is added from its row menu.
        add("add a stock to the watch list", [this, w] {
            if (!w->asked) {
                w->before = watchKeys();
                if (w->row >= 20) return false;
                w->asked = rowMenuEntry(w->row++, 318);
                return false;
            }
            const QStringList now = storedWatchKeys(*w);
            if (now.size() <= w->before.size()) return false;
            for (const QString& k : now)
                if (!w->before.contains(k)) w->added = k;
            write(QStringLiteral("watch list added %1").arg(w->added));
            return !w->added.isEmpty();
        }, 20000, false);
    }

    void addWatchListDragSteps(const std::shared_ptr<WatchState>& w)
    {
        add("the added stock is in the watch list", [this, w] {
            if (w->added.isEmpty()) return true;
            if (!watchKeys().contains(w->added) || !settle(2000)) return false;
            shot(m_main, QStringLiteral("e2e-market-watchlist-added"));
            return true;
        }, 20000, false);
        // The first row dragged two rows down: the cache's order follows the drop.
        add("drag a watch-list row", [this, w] {
            if (!m_pressed) {
                const QList<QWidget*> rows = marketRows();
                w->before = watchKeys();
                if (rows.size() < 4 || w->before.size() < 4) return false;
                QWidget* first = rows[0];
                const int h = first->height();
                const QPoint from(40, h / 2), to(40, h / 2 + 2 * h + h / 2);
                QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, from);
                QMouseEvent move(QEvent::MouseMove, to, first->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(first, &move);
                QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, to);
                m_pressed = true;
                return false;
            }
            const QStringList now = storedWatchKeys(*w);
            if (now == w->before) return false;
            QStringList a = now, b = w->before;
            std::sort(a.begin(), a.end());
            std::sort(b.begin(), b.end());
            if (a != b) {
                write(QStringLiteral("watch list after the drag is not a reordering: %1").arg(now.join(QLatin1Char(','))));
                return false;
            }
            w->afterDrag = now;
            write(QStringLiteral("watch list order %1").arg(now.mid(0, 5).join(QLatin1Char(','))));
            shot(m_main, QStringLiteral("e2e-market-watchlist-dragged"));
            return true;
        }, 20000, false);
        // Another market and back: the watch list comes back in the dragged order.
        add("leave the watch list", [this] {
            return pressTier("FirstTierWidget", 2, QStringLiteral("e2e-market-hk-again"), LTranslater::getTranstext(160));
        }, 20000, false);
        add("back to the watch list", [this] {
            return pressTier("FirstTierWidget", 0, QStringLiteral("e2e-market-watchlist-again"));
        }, 20000, false);
        add("the watch-list order is kept", [this, w] {
            if (w->afterDrag.isEmpty()) return true;
            if (!settle(1500)) return false;  // at least one answer of the web after the switch
            return storedWatchKeys(*w) == w->afterDrag;
        }, 10000, false);
        add("remove a stock from the watch list", [this, w] {
            if (!m_pressed) {
                w->before = watchKeys();
                m_pressed = rowMenuEntry(0, 317);
                return false;
            }
            const QStringList now = storedWatchKeys(*w);
            if (now.size() >= w->before.size()) return false;
            if (!settle(1500)) return false;
            for (const QString& k : w->before)
                if (!now.contains(k)) write(QStringLiteral("watch list removed %1").arg(k));
            shot(m_main, QStringLiteral("e2e-market-watchlist-removed"));
            return true;
        }, 20000, false);
    }

    // The user without rights: the notice bar over a market he may not see in real time, the
    // purchase panel, a block file without the chosen block; then the log-out.
    void addMarketNoRightsSteps()
    {
        add("market page in front", [this] { return !marketParts("SarvikQuoteTable").isEmpty(); }, 10000);
        add("choose the Hong Kong market", [this] {
            return pressTier("FirstTierWidget", 2, QStringLiteral("e2e-market-norights-hk"), LTranslater::getTranstext(160));
        }, 20000);
        add("notice bar and purchase panel", [this] {
            QWidget* button = nullptr;
            for (QWidget* b : marketParts("QWidget"))
                if (b->objectName() == QStringLiteral("LabelBtn")) button = b;
            if (!button) return false;
            QWidget* panel = visibleOf("BuyPowerWidget");
            if (!panel) {
                if (!m_pressed) {
                    shot(m_main, QStringLiteral("e2e-market-notice"));
                    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, button->height() / 2));
                    m_pressed = true;
                }
                return false;
            }
            if (!settle(1000)) return false;
            shot(m_main, QStringLiteral("e2e-market-purchase"));
            shot(panel, QStringLiteral("e2e-market-purchase-panel"));
            panel->close();
            return true;
        }, 20000);
        // The last block of the market with most blocks: the second block file has fewer.
        add("choose the market with most blocks", [this] {
            return pressTier("FirstTierWidget", 1, QStringLiteral("e2e-market-norights-blocks"));
        }, 20000, false);
        add("choose its last block", [this] {
            return pressTier("SecondTierWidget", -1, QStringLiteral("e2e-market-norights-lastblock"));
        }, 20000, false);
        // Joined at the end of the driver too, should the step give up while it runs.
        std::shared_ptr<std::thread> reload(new std::thread, [](std::thread* t) {
            if (t->joinable()) t->join();
            delete t;
        });
        auto before = std::make_shared<std::shared_ptr<BlockItem>>();
        add("reload the block file", [this, reload, before] {
            const QString flag = QString::fromLocal8Bit(qgetenv("QV_E2E_BLOCK_FLAG"));
            if (!m_pressed) {
                write(QStringLiteral("block file wanted"));
                *before = StockDataCenter::getInstance()->getBlockItemPtr();
                m_pressed = true;
                return false;
            }
            if (!reload->joinable()) {
                if (flag.isEmpty() || !QFile::exists(flag)) return false;
                // The download blocks on the web: beside the GUI thread, as the refresh does.
                *reload = std::thread([] { StockDataCenter::getInstance()->downFile(false); });
                return false;
            }
            if (StockDataCenter::getInstance()->getBlockItemPtr() == *before) return false;
            reload->join();
            write(QStringLiteral("block file reloaded"));
            return true;
        }, 60000);
        add("the page after the reload", [this] {
            return pressTier("FirstTierWidget", 1, QStringLiteral("e2e-market-reloaded"));
        }, 20000);
        add("the table is still there", [this] { return !marketParts("SarvikQuoteTable").isEmpty(); }, 5000);
        addLogOutStep();
    }

    void addMarketSteps()
    {
        if (QString::fromLocal8Bit(qgetenv("QV_E2E_SCENARIO")) == QStringLiteral("marketnorights")) {
            addMarketNoRightsSteps();
            return;
        }
        auto watch = std::make_shared<WatchState>();
        m_steps.push_back({QStringLiteral("market page in front"), [this] { return !marketParts("SarvikQuoteTable").isEmpty(); },
                           10000, true});
        m_steps.push_back({QStringLiteral("choose the Hong Kong market"),
                           [this] {
                               return pressTier("FirstTierWidget", 2, QStringLiteral("e2e-market-hk"), LTranslater::getTranstext(160));
                           },
                           20000, true});
        m_steps.push_back({QStringLiteral("choose a block"),
                           [this] { return pressTier("SecondTierWidget", 1, QStringLiteral("e2e-market-block")); }, 20000,
                           false});
        m_steps.push_back({QStringLiteral("sub-block popup"), [this] {
                               if (QWidget* popup = topLevel("ThirdTierWidget")) {
                                   if (!settle(500)) return false;
                                   shot(popup, QStringLiteral("e2e-market-third-tier"));
                                   popup->hide();
                                   return true;
                               }
                               for (QWidget* w : marketParts("QPushButton"))
                                   if (w->objectName() == QStringLiteral("downhookBtn")) {
                                       QTest::mouseClick(w, Qt::LeftButton);
                                       break;
                                   }
                               return false;
                           },
                           10000, false});
        m_steps.push_back({QStringLiteral("sort the block"), [this] {
                               const QList<QWidget*> headers = marketParts("SarvikQuoteTableHeader");
                               if (headers.size() < 2) return false;
                               if (!m_pressed) {
                                   QWidget* scrolled = headers[0]->x() > headers[1]->x() ? headers[0] : headers[1];
                                   QTest::mouseClick(scrolled, Qt::LeftButton, Qt::NoModifier, QPoint(49, scrolled->height() / 2));
                                   m_pressed = true;
                                   return false;
                               }
                               if (!settle(3000)) return false;
                               m_pressed = false;
                               shot(m_main, QStringLiteral("e2e-market-sorted"));
                               return true;
                           },
                           20000, false});
        // The US market has more blocks than its row holds; the whole market is the mainland's
        // last block.
        m_steps.push_back({QStringLiteral("choose the market with most blocks"),
                           [this] { return pressTier("FirstTierWidget", -1, QStringLiteral("e2e-market-many-blocks")); }, 20000,
                           false});
        m_steps.push_back({QStringLiteral("overflow popup"), [this] { return overflowPopup(); }, 10000, false});
        m_steps.push_back({QStringLiteral("choose the mainland market"),
                           [this] { return pressTier("FirstTierWidget", 1, QStringLiteral("e2e-market-mainland")); }, 20000,
                           false});
        m_steps.push_back({QStringLiteral("choose the whole market"),
                           [this] { return pressTier("SecondTierWidget", -1, QStringLiteral("e2e-market-whole")); }, 20000,
                           false});
        m_steps.push_back({QStringLiteral("scroll the block"), [this] {
                               QScrollBar* bar = nullptr;
                               for (QWidget* w : marketParts("QScrollBar"))
                                   if (w->objectName() == QStringLiteral("myLineBar") &&
                                       static_cast<QScrollBar*>(w)->orientation() == Qt::Vertical)
                                       bar = static_cast<QScrollBar*>(w);
                               if (!bar) return false;
                               if (!m_pressed) {
                                   bar->setValue(bar->maximum() / 2);
                                   m_pressed = true;
                                   return false;
                               }
                               if (!settle(2500)) return false;
                               m_pressed = false;
                               shot(m_main, QStringLiteral("e2e-market-scrolled"));
                               return true;
                           },
                           20000, false});
        addWatchListEditSteps(watch);
        m_steps.push_back({QStringLiteral("watch list"),
                           [this] { return pressTier("FirstTierWidget", 0, QStringLiteral("e2e-market-watchlist")); }, 20000,
                           false});
        addWatchListDragSteps(watch);
        m_steps.push_back({QStringLiteral("fold the order book"), [this] {
                               QAbstractButton* side = nullptr;
                               for (QWidget* w : marketParts("QPushButton"))
                                   if (w->objectName() == QStringLiteral("sidePanelBtn")) side = static_cast<QAbstractButton*>(w);
                               if (!side) return false;
                               if (!m_pressed) {
                                   side->click();
                                   m_pressed = true;
                                   return false;
                               }
                               if (!settle(1000)) return false;
                               m_pressed = false;
                               shot(m_main, QStringLiteral("e2e-market-folded"));
                               return true;
                           },
                           10000, false});
        m_steps.push_back({QStringLiteral("close the main window"), [this] {
                               m_main->close();
                               return true;
                           },
                           1000, true});
    }

    // --- the trading page ------------------------------------------------------------------
    QWidget* tradingPage() const { return visibleOf("SarvikAppTrading"); }

    template <typename T = QWidget>
    static T* partOf(QWidget* root, const char* className, const QString& name = QString())
    {
        if (!root) return nullptr;
        for (QWidget* w : root->findChildren<QWidget*>())
            if (w->inherits(className) && (name.isEmpty() || w->objectName() == name)) return static_cast<T*>(w);
        return nullptr;
    }

    // Clicks the entries of the navigation menu from the top until the trading page shows.
    bool openTradingPage()
    {
        if (tradingPage()) return true;
        QWidget* nav = partOf(m_main, "NavigationMenu");
        if (!nav) return false;
        m_navY = m_navY < 0 || m_navY > nav->height() ? 0 : m_navY + 6;
        QTest::mouseClick(nav, Qt::LeftButton, Qt::NoModifier, QPoint(nav->width() / 2, m_navY));
        return tradingPage() != nullptr;
    }

    void writePanels(const QString& word)
    {
        QWidget* page = tradingPage();
        if (!page) return;
        for (const char* name : {"TradingPanel", "SelfStockList", "AppStockPanel", "AppTablePanel"}) {
            QWidget* w = partOf(page, name);
            if (!w) continue;
            const QRect g = w->geometry();
            write(QStringLiteral("%1 %2 %3 %4 %5 %6").arg(word, QLatin1String(name)).arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height()));
        }
        if (auto* area = page->findChild<QScrollArea*>(QStringLiteral("tradeAssetArea"))) {
            const QRect g = area->geometry();
            write(QStringLiteral("%1 AssetArea %2 %3 %4 %5").arg(word).arg(g.left()).arg(g.top()).arg(g.width()).arg(g.height()));
        }
    }

    static bool tradeLoggedIn() { return LocalMemoryCache::getInstance()->getAccountLoginStatus(); }

    // The trade login: the unlock button opens the dialog, the password is typed, an unbound
    // device is bound with the code the test hands over.
    // The notice that the device is now bound for trading: read and closed as a trader would,
    // so that it is not taken for a later step's question.
    bool closeBoundNotice()
    {
        const QString bound = LTranslater::getTranstext(9163);
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<MessageDialog*>(w);
            if (!box || !box->isVisible()) continue;
            QString text;
            for (const auto& run : box->textRuns()) text += run.second;
            if (!text.contains(bound.left(6))) continue;
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == LTranslater::getTranstext(12)) {
                    write(QStringLiteral("device bound notice closed"));
                    QTimer::singleShot(0, b, [b] { b->click(); });
                    return true;
                }
        }
        return false;
    }

    bool tradeLogin()
    {
        if (closeBoundNotice()) return false;
        if (tradeLoggedIn()) return true;
        if (QWidget* bind = topLevel("BindDialog")) {
            auto* code = bind->findChild<QLineEdit*>(QStringLiteral("numEdit"));
            if (!m_smsAsked) {
                shot(bind, QStringLiteral("e2e-trading-bind"));
                for (QPushButton* b : bind->findChildren<QPushButton*>())
                    if (b->objectName().startsWith(QStringLiteral("verifyBtn"))) b->click();
                write(QStringLiteral("sms requested"));
                m_smsAsked = true;
                return false;
            }
            QFile file(QString::fromLocal8Bit(qgetenv("QV_E2E_SMS_FILE")));
            if (!code || !file.open(QIODevice::ReadOnly)) return false;
            const QString sms = QString::fromLatin1(file.readAll()).trimmed();
            if (sms.isEmpty() || m_smsTyped) return false;
            code->clear();
            QTest::keyClicks(code, sms);
            m_smsTyped = true;
            if (auto* ok = bind->findChild<QPushButton*>(QStringLiteral("sellButton")))
                QTimer::singleShot(0, ok, [ok] { ok->click(); });
            return false;
        }
        QWidget* dialog = topLevel("TradePswDialog");
        if (!dialog) {
            if (m_loginClock.isValid() && m_loginClock.elapsed() < 3000) return false;
            m_loginClock.start();
            if (auto* unlock = partOf<QPushButton>(tradingPage(), "QPushButton", QStringLiteral("unLockTradeBtn")))
                QTimer::singleShot(0, unlock, [unlock] { unlock->click(); });
            return false;
        }
        QLineEdit* password = nullptr;
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
            if (e->echoMode() == QLineEdit::Password && e->isVisible()) password = e;
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("okBtn"));
        if (!password || !ok || !ok->isEnabled()) return false;
        if (m_tradeLoginClock.isValid() && m_tradeLoginClock.elapsed() < 4000) return false;
        if (!m_loginShot) {
            shot(dialog, m_loginPicture);
            for (QLineEdit* e : dialog->findChildren<QLineEdit*>())
                if (e->isReadOnly()) {
                    write(QStringLiteral("trade login account %1").arg(e->text()));
                    break;
                }
            m_loginShot = true;
        }
        m_tradeLoginClock.start();
        password->clear();
        QTest::keyClicks(password, QString::fromLocal8Bit(qgetenv("QV_E2E_TRADE_PASSWORD")));
        QTimer::singleShot(0, ok, [ok] { ok->click(); });
        return false;
    }

    static QLineEdit* editOf(QWidget* ticket, const char* part)
    {
        QWidget* w = partOf(ticket, part);
        return w ? w->findChild<QLineEdit*>(QStringLiteral("cnumEdit")) : nullptr;
    }

    // Types a price and a quantity into the order ticket and presses buy; the confirmation is
    // answered by the next step.
    bool enterOrder(double factor)
    {
        QWidget* ticket = partOf(tradingPage(), "TradingPanel");
        QLineEdit* price = editOf(ticket, "ButtonLine");
        QLineEdit* quantity = editOf(ticket, "StockNumWidget");
        auto* buy = ticket ? ticket->findChild<QPushButton*>(QStringLiteral("buyButton")) : nullptr;
        if (!price || !quantity || !buy || !buy->isVisible() || !buy->isEnabled()) return false;
        const double last = price->text().toDouble();
        if (last <= 0) return false;
        // 00700 trades in steps of 0.2 between 200 and 500.
        const double p = std::max(0.2, std::round(last * factor / 0.2) * 0.2);
        price->selectAll();
        QTest::keyClicks(price, QString::number(p, 'f', 1));
        // One board lot.
        const int lot = std::max(1, StockSearchCache::getInstance()->quickGet(QStringLiteral("00700"), 7).tradingUnit);
        quantity->selectAll();
        QTest::keyClicks(quantity, QString::number(lot));
        m_orderPrice = p;
        m_orderVolume = lot;
        write(QStringLiteral("buying %1 00700 at %2").arg(lot).arg(p, 0, 'f', 1));
        QTimer::singleShot(0, buy, [buy] { buy->click(); });
        return true;
    }

    bool confirmOrder(const QString& picture)
    {
        QWidget* confirm = topLevel("TradeMessage");
        if (!confirm) return false;
        auto* ok = confirm->findChild<QPushButton*>(QStringLiteral("buyButton"));
        if (!ok) ok = confirm->findChild<QPushButton*>(QStringLiteral("sellButton"));
        if (!ok) return false;
        shot(confirm, picture);
        QTimer::singleShot(0, ok, [ok] { ok->click(); });
        return true;
    }

    // The id of the newest open order of 00700 at the price typed last, once the order list has it.
    QString newOrderId() const
    {
        for (const TradeEntrustNodeData& o : OMSTradeChannel::getInstance()->getEntrustList())
            if (o.code == QStringLiteral("00700") && std::abs(o.price - m_orderPrice) < 1e-6 && o.tradedVolume < o.volume &&
                !m_knownOrders.contains(o.orderId))
                return o.orderId;
        return QString();
    }

    static void sendCommand(int command)
    {
        StockSearch s;
        s.kind = StockSearch::KindCommand;
        s.target = 0;
        s.command = command;
        FrameManager::getInstance()->FrameManagerSendMessage(s);
    }

    // Clicks a row button of today's orders ("operateBtnChange", "operateBtnRevoke").
    bool clickRowButton(const QString& name)
    {
        QWidget* table = partOf(tradingPage(), "AppEntrustWidget");
        if (!table) return false;
        for (QPushButton* b : table->findChildren<QPushButton*>(name))
            if (b->isVisible() && b->isEnabled()) {
                QTimer::singleShot(0, b, [b] { b->click(); });
                return true;
            }
        return false;
    }

    // Presses the confirming button of whatever question box is up.
    bool confirmBox(const QString& picture)
    {
        QWidget* box = topLevel("MessageDialog");
        if (!box) box = topLevel("TradeMessage");
        if (!box) return false;
        QPushButton* ok = nullptr;
        for (QPushButton* b : box->findChildren<QPushButton*>())
            if (b->isVisible() && (b->text() == LTranslater::getTranstext(12) || b->objectName() == QStringLiteral("buyButton") ||
                                   b->objectName() == QStringLiteral("sellButton")))
                ok = b;
        if (!ok) return false;
        if (!picture.isEmpty()) shot(box, picture);
        QTimer::singleShot(0, ok, [ok] { ok->click(); });
        return true;
    }

    static bool orderPriceIs(const QString& id, double price)
    {
        for (const TradeEntrustNodeData& o : OMSTradeChannel::getInstance()->getEntrustList())
            if (o.orderId == id) return std::abs(o.price - price) < 1e-6;
        return false;
    }

    // The texts a table cell shows: its item's and those of the widget set in it (an
    // editable price is a line edit in the cell).
    static QStringList cellTexts(QTableWidget* table, int row, int column)
    {
        QStringList out;
        if (const QTableWidgetItem* item = table->item(row, column)) out << item->text();
        if (QWidget* w = table->cellWidget(row, column)) {
            if (auto* e = qobject_cast<QLineEdit*>(w)) out << e->text();
            if (auto* l = qobject_cast<QLabel*>(w)) out << l->text();
            for (QLineEdit* e : w->findChildren<QLineEdit*>()) out << e->text();
            for (QLabel* l : w->findChildren<QLabel*>()) out << l->text();
        }
        return out;
    }

    // True when the row of this order in today's orders shows this price.
    bool entryRowShows(const QString& id, double price) const
    {
        QWidget* orders = partOf(tradingPage(), "AppEntrustWidget");
        if (!orders) return false;
        for (QTableWidget* table : orders->findChildren<QTableWidget*>()) {
            if (!table->isVisible()) continue;
            for (int r = 0; r < table->rowCount(); ++r) {
                bool ours = false, shown = false;
                for (int c = 0; c < table->columnCount(); ++c)
                    for (const QString& text : cellTexts(table, r, c)) {
                        if (text == id) ours = true;
                        bool number = false;
                        const double value = QString(text).remove(QLatin1Char(',')).toDouble(&number);
                        if (number && std::abs(value - price) < 1e-6) shown = true;
                    }
                if (ours && shown) return true;
            }
        }
        return false;
    }

    // The loan orders the lending dialog lists, by order id, with their operation texts.
    static QMap<QString, QString> loanRows(QAbstractItemView* orders)
    {
        QMap<QString, QString> out;
        if (!orders || !orders->model()) return out;
        QAbstractItemModel* model = orders->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex operation = model->index(r, 3);
            const auto order = operation.data(kLoanRecordRole).value<LoanStockOrder>();
            out.insert(order.orderId, operation.data(kLoanOperationRole).toString());
        }
        return out;
    }

    static int loanRowOf(QAbstractItemView* orders, const QString& id)
    {
        if (!orders || !orders->model()) return -1;
        for (int r = 0; r < orders->model()->rowCount(); ++r)
            if (orders->model()->index(r, 3).data(kLoanRecordRole).value<LoanStockOrder>().orderId == id) return r;
        return -1;
    }

    // The main window builds its pages as its children and then moves each into its content
    // area: the time between is the page's constructor.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == m_pick.panel && m_pick.clock.isValid() &&
            m_pick.paintStartMs < 0 && pickPainted()) {
            m_pick.paintStartMs = m_pick.clock.elapsed();
            // Runs once the paint and the window's flush of this turn are done.
            QTimer::singleShot(0, this, [this] {
                if (m_pick.clock.isValid() && m_pick.paintStartMs >= 0 && m_pick.paintedMs < 0)
                    m_pick.paintedMs = m_pick.clock.elapsed();
            });
        }
        if ((event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildRemoved) &&
            watched->inherits("SarvikSolution")) {
            QObject* child = static_cast<QChildEvent*>(event)->child();
            if (event->type() == QEvent::ChildAdded) m_pageBuilds.push_back({child, m_clock.elapsed(), -1});
            else
                for (PageBuild& b : m_pageBuilds)
                    if (b.page == child && b.endMs < 0) b.endMs = m_clock.elapsed();
        }
        return false;
    }

    void writePageBuilds()
    {
        qApp->removeEventFilter(this);
        for (const PageBuild& b : m_pageBuilds)
            if (b.page && b.endMs >= 0 && b.page->inherits("FrameContainerBase"))
                write(QStringLiteral("page built: %1 in %2 ms").arg(QLatin1String(b.page->metaObject()->className())).arg(b.endMs - b.startMs));
    }

    void addTradingSteps()
    {
        add("open the trading page", [this] {
            if (!m_pageBuilds.empty()) writePageBuilds();
            m_pageBuilds.clear();
            return openTradingPage();
        });
        add("trading page filled", [this] { return settle(3000); });
        add("trading page picture", [this] {
            shot(tradingPage(), QStringLiteral("e2e-trading-before-login"));
            writePanels(QStringLiteral("start"));
            return true;
        });
        add("log the trade account in", [this] { return tradeLogin(); }, 90000);
        add("trading page after the login", [this] {
            if (!settle(3000)) return false;
            shot(tradingPage(), QStringLiteral("e2e-trading-after-login"));
            return true;
        });
        add("pick a stock in the watch list", [this] {
            QWidget* list = partOf(tradingPage(), "SelfStockList");
            QWidget* rows = partOf(list, "OptionStocksArea");
            QWidget* ticket = partOf(tradingPage(), "TradingPanel");
            if (!rows || !ticket) return false;
            if (!m_pressed) {
                QTest::mouseClick(rows, Qt::LeftButton, Qt::NoModifier, QPoint(rows->width() / 2, 45));
                m_pressed = true;
                return false;
            }
            m_pressed = false;
            return settle(1500);
        }, 20000, false);
        add("choose 00700", [this] {
            if (!m_pressed) {
                sendStock(QStringLiteral("00700"), 7, 10);
                m_pressed = true;
            }
            if (!settle(3000)) return false;
            m_pressed = false;
            return true;
        });
        add("place a limit order", [this] { return enterOrder(0.9); });
        add("confirm the limit order", [this] { return confirmOrder(QStringLiteral("e2e-trading-confirm")); });
        add("today's orders shows it", [this] {
            if (m_openOrder.isEmpty()) {
                sendCommand(2);
                const QString id = newOrderId();
                if (id.isEmpty()) return false;
                m_openOrder = id;
                m_knownOrders << id;
                write(QStringLiteral("placed order %1").arg(id));
            }
            if (!settle(1500)) return false;
            shot(tradingPage(), QStringLiteral("e2e-trading-orders"));
            return true;
        });
        add("find it in today's orders", [this] {
            QWidget* table = partOf(tradingPage(), "AppEntrustWidget");
            auto* search = table ? table->findChild<QLineEdit*>(QStringLiteral("numEdit")) : nullptr;
            if (!search) return false;
            // Set, not typed: under a bare X server typed digits may reach the main window's
            // stock search instead.
            if (search->text() != QStringLiteral("00700")) search->setText(QStringLiteral("00700"));
            return settle(1500);
        }, 10000, false);
        add("change its price in the row", [this] {
            QWidget* modify = topLevel("ModifyWidget");
            if (!modify) {
                if (!m_pressed) m_pressed = clickRowButton(QStringLiteral("operateBtnChange"));
                return false;
            }
            QLineEdit* price = editOf(modify, "ButtonLine");
            // The window keeps the ticket's own buy and sell buttons, hidden, under the same
            // names as its submit button: only the one shown is the window's.
            QPushButton* submit = nullptr;
            for (QPushButton* b : modify->findChildren<QPushButton*>())
                if (b->isVisible() && (b->objectName() == QStringLiteral("buyButton") || b->objectName() == QStringLiteral("sellButton")))
                    submit = b;
            if (!price || !submit) return false;
            if (!settle(800)) return false;
            // The window is not the active one under a bare X server: the text is set, not typed
            // (typed keys would go to the main window's stock search).
            modify->activateWindow();
            m_changedPrice = m_orderPrice - 0.2;
            price->setText(QString::number(m_changedPrice, 'f', 1));
            emit price->editingFinished();
            shot(modify, QStringLiteral("e2e-trading-change"));
            write(QStringLiteral("changing order %1 to %2").arg(m_openOrder).arg(m_changedPrice, 0, 'f', 1));
            QTimer::singleShot(0, submit, [submit] { submit->click(); });
            return true;
        }, 20000, false);
        add("confirm the change", [this] {
            if (!m_changeConfirmed) {
                m_changeConfirmed = confirmBox(QStringLiteral("e2e-trading-change-confirm"));
                if (m_changeConfirmed) write(QStringLiteral("change confirmed"));
                return false;
            }
            // The order system took the new price and the row shows it.
            if (topLevel("ModifyWidget") || !orderPriceIs(m_openOrder, m_changedPrice)) return false;
            if (!entryRowShows(m_openOrder, m_changedPrice)) return false;
            write(QStringLiteral("order %1 changed to %2").arg(m_openOrder).arg(m_changedPrice, 0, 'f', 1));
            shot(tradingPage(), QStringLiteral("e2e-trading-changed"));
            return true;
        }, 30000, false);
        add("cancel it", [this] {
            if (auto* box = topLevel("TradeMessage")) {
                shot(box, QStringLiteral("e2e-trading-cancel"));
                if (confirmBox(QString())) m_cancelConfirmed = true;
                return false;
            }
            if (m_cancelConfirmed) {
                if (!settle(2000)) return false;
                for (const TradeEntrustNodeData& o : OMSTradeChannel::getInstance()->getEntrustList())
                    if (o.code == QStringLiteral("00700"))
                        write(QStringLiteral("order %1 %2/%3 %4").arg(o.orderId).arg(o.tradedVolume).arg(o.volume).arg(o.statusText));
                shot(tradingPage(), QStringLiteral("e2e-trading-cancelled"));
                return true;
            }
            if (!m_pressed) m_pressed = clickRowButton(QStringLiteral("operateBtnRevoke"));
            return false;
        }, 30000, false);
        add("place an order that fills", [this] { return enterOrder(1.0); });
        add("confirm the order that fills", [this] { return confirmOrder(QStringLiteral("e2e-trading-confirm-fill")); });
        add("the test fills it", [this] {
            if (m_fillOrder.isEmpty()) {
                m_fillOrder = newOrderId();
                if (m_fillOrder.isEmpty()) return false;
                m_knownOrders << m_fillOrder;
                write(QStringLiteral("fill order %1 at %2 volume %3").arg(m_fillOrder).arg(m_orderPrice, 0, 'f', 1).arg(m_orderVolume));
            }
            for (const TradeOverInfoData& d : OMSTradeChannel::getInstance()->getTradeList())
                if (d.orderId == m_fillOrder) return true;
            return false;
        }, 30000);
        add("message window", [this] {
            QWidget* window = topLevel("MessageWindow");
            if (!window) {
                if (!m_pressed) {
                    if (auto* b = anyChild<QPushButton>(QStringLiteral("menumMessageBtn"))) QTimer::singleShot(0, b, [b] { b->click(); });
                    m_pressed = true;
                }
                return false;
            }
            if (!settle(2000)) return false;
            m_pressed = false;
            shot(window, QStringLiteral("e2e-trading-messages"));
            window->close();
            return true;
        });
        add("positions and assets", [this] {
            sendCommand(1);
            if (!settle(2500)) return false;
            shot(tradingPage(), QStringLiteral("e2e-trading-positions"));
            return true;
        });
        add("lending dialog", [this] {
            QWidget* loan = visibleOf("StockLoanWidget");
            if (!loan) {
                if (!m_pressed) sendStock(QStringLiteral("00700"), 7, 11);
                m_pressed = true;
                return false;
            }
            if (!settle(2000)) return false;
            shot(loan, QStringLiteral("e2e-trading-lending"));
            return true;
        });
        add("borrow a lot", [this] {
            QWidget* loan = visibleOf("StockLoanWidget");
            QLineEdit* quantity = editOf(loan, "StockNumWidget");
            auto* submit = loan ? loan->findChild<QPushButton*>(QStringLiteral("sellButton")) : nullptr;
            auto* orders = loan ? loan->findChild<QAbstractItemView*>(QStringLiteral("OrderLoanStockView")) : nullptr;
            if (!quantity || !submit || !orders || !orders->model()) return false;
            if (!m_pressed) {
                m_loanBefore = loanRows(orders).keys();
                const int lot = std::max(1, StockSearchCache::getInstance()->quickGet(QStringLiteral("00700"), 7).tradingUnit);
                quantity->setText(QString::number(lot));
                QTimer::singleShot(0, submit, [submit] { submit->click(); });
                m_pressed = true;
                return false;
            }
            confirmBox(QStringLiteral("e2e-trading-lending-confirm"));
            if (m_loanOrder.isEmpty()) {
                for (const QString& id : loanRows(orders).keys())
                    if (!id.isEmpty() && !m_loanBefore.contains(id)) m_loanOrder = id;
                if (m_loanOrder.isEmpty()) return false;
                write(QStringLiteral("loan order %1").arg(m_loanOrder));
            }
            if (!settle(1000)) return false;
            shot(loan, QStringLiteral("e2e-trading-lending-order"));
            return true;
        }, 30000, false);
        add("cancel the loan", [this] {
            QWidget* loan = visibleOf("StockLoanWidget");
            auto* orders = loan ? loan->findChild<QAbstractItemView*>(QStringLiteral("OrderLoanStockView")) : nullptr;
            if (!orders || m_loanOrder.isEmpty()) return false;
            // The new order's row, wherever the list sorts it.
            const int row = loanRowOf(orders, m_loanOrder);
            if (!m_pressed) {
                if (row < 0) return false;
                const QModelIndex operation = orders->model()->index(row, 3);
                m_loanOperation = operation.data(kLoanOperationRole).toString();
                orders->scrollTo(operation);
                // Posted: the click opens the cancel question, whose own event loop must not
                // run inside this step.
                QWidget* viewport = orders->viewport();
                const QPoint at = orders->visualRect(operation).center();
                QTimer::singleShot(0, viewport, [viewport, at] { QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at); });
                write(QStringLiteral("pressed \"%1\" of loan order %2 in row %3").arg(m_loanOperation, m_loanOrder).arg(row));
                m_pressed = true;
                return false;
            }
            // A queued loan order is cancelled only once the cancel question is answered.
            confirmBox(QString());
            // Done when the order's operation changed (or the order left the list).
            const QString now = row < 0 ? QStringLiteral("(gone)") : orders->model()->index(row, 3).data(kLoanOperationRole).toString();
            if (now == m_loanOperation) return false;
            if (!settle(1000)) return false;
            write(QStringLiteral("loan order %1 operation %2 -> %3").arg(m_loanOrder, m_loanOperation, now));
            shot(loan, QStringLiteral("e2e-trading-lending-cancelled"));
            loan->hide();
            return true;
        }, 20000, false);
        add("close the lending dialog", [] {
            if (QWidget* loan = visibleOf("StockLoanWidget")) loan->hide();
            return true;
        }, 1000, false);
        addTableSteps();
        add("move and resize panels", [this] {
            QWidget* page = tradingPage();
            QWidget* stock = partOf(page, "AppStockPanel");
            QWidget* table = partOf(page, "AppTablePanel");
            if (!stock || !table) return false;
            stock->move(stock->x() - 20, stock->y() + 10);
            table->setGeometry(table->x() + 15, table->y() + 20, table->width() - 40, table->height() - 30);
            QCoreApplication::processEvents();
            writePanels(QStringLiteral("panel"));
            shot(page, QStringLiteral("e2e-trading-moved"));
            write(QStringLiteral("longest stall %1 ms").arg(m_longestStall));
            return true;
        });
        add("close the main window", [this] {
            m_main->close();
            return true;
        }, 1000);
    }

    // A visible button of a table page by its caption.
    static QPushButton* buttonOf(QWidget* page, int text)
    {
        if (!page) return nullptr;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == LTranslater::getTranstext(text)) return b;
        return nullptr;
    }

    // Presses a page's export button, answers the folder dialog with the export folder and the
    // finished notice; done when a new workbook whose name ends in `suffix` is there and its
    // notice was answered (the notice comes after the file, and left open it would keep a later
    // close waiting).
    bool exportTo(const char* pageClass, const QString& suffix, const QString& picture)
    {
        const QDir folder(m_exportDir);
        if (!m_exportPressed) {
            QWidget* page = visibleOf(pageClass);
            QPushButton* button = buttonOf(page, 857);
            if (!button || !button->isEnabled()) return false;
            m_exportsBefore = folder.entryList({QStringLiteral("*") + suffix}, QDir::Files);
            QTimer::singleShot(0, button, [button] { button->click(); });
            m_exportPressed = true;
            m_exportNoticeAnswered = false;
            return false;
        }
        if (auto* dialog = qobject_cast<QFileDialog*>(topLevel("QFileDialog"))) {
            shot(dialog, picture + QStringLiteral("-folder"));
            dialog->setDirectory(m_exportDir);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return false;
        }
        if (QWidget* box = topLevel("MessageDialog")) {
            shot(box, picture);
            confirmBox(QString());
            m_exportNoticeAnswered = true;
            return false;
        }
        if (!m_exportNoticeAnswered) return false;
        for (const QString& file : folder.entryList({QStringLiteral("*") + suffix}, QDir::Files, QDir::Time)) {
            if (m_exportsBefore.contains(file)) continue;
            write(QStringLiteral("exported %1").arg(folder.filePath(file)));
            m_exportPressed = false;
            return true;
        }
        return false;
    }

    // The table host's history, queried over a year, and the exports of a history page and of
    // the positions into the folder the test names.
    void addTableSteps()
    {
        m_exportDir = QString::fromLocal8Bit(qgetenv("QV_E2E_EXPORT_DIR"));
        add("history tab", [this] {
            if (!visibleOf("AppHistoryWidget")) {
                sendCommand(3);
                return false;
            }
            return settle(1500);
        }, 20000, false);
        add("query a year of history", [this] {
            QWidget* page = visibleOf("AppHistoryWidget");
            if (!page) return false;
            if (!m_pressed) {
                QList<QDateEdit*> dates;
                for (QDateEdit* d : page->findChildren<QDateEdit*>(QStringLiteral("tradeDateEdit")))
                    if (d->isVisible()) dates << d;
                QPushButton* search = buttonOf(page, 502);
                if (dates.size() != 2 || !search || !search->isEnabled()) return false;
                std::sort(dates.begin(), dates.end(), [](QDateEdit* a, QDateEdit* b) { return a->x() < b->x(); });
                dates[0]->setDate(dates[1]->date().addYears(-1));
                write(QStringLiteral("history from %1 to %2").arg(dates[0]->date().toString(Qt::ISODate), dates[1]->date().toString(Qt::ISODate)));
                QTimer::singleShot(0, search, [search] { search->click(); });
                m_pressed = true;
                return false;
            }
            int rows = 0;
            for (QTableWidget* table : page->findChildren<QTableWidget*>())
                if (table->isVisible()) rows = std::max(rows, table->rowCount());
            if (rows == 0 || !settle(1500)) return false;
            write(QStringLiteral("history rows %1").arg(rows));
            shot(tradingPage(), QStringLiteral("e2e-trading-history"));
            return true;
        }, 60000, false);
        add("export a history page", [this] {
            return exportTo("AppHistoryWidget", QStringLiteral(".xlsx"), QStringLiteral("e2e-trading-history-export"));
        }, 60000, false);
        add("positions tab", [this] {
            if (!visibleOf("AppPositionsWidget")) {
                sendCommand(1);
                return false;
            }
            return settle(1500);
        }, 20000, false);
        add("export the positions", [this] {
            return exportTo("AppPositionsWidget", QStringLiteral("_position.xlsx"), QStringLiteral("e2e-trading-positions-export"));
        }, 60000, false);
    }

    void addTradingAgainSteps()
    {
        add("open the trading page", [this] { return openTradingPage(); });
        add("restored layout", [this] {
            if (!settle(3000)) return false;
            writePanels(QStringLiteral("panel"));
            shot(tradingPage(), QStringLiteral("e2e-trading-restored"));
            return true;
        });
        add("restore the default layout", [this] {
            auto* restore = anyChild<QPushButton>(QStringLiteral("restoreBtn"));
            if (!restore) return false;
            restore->click();
            QCoreApplication::processEvents();
            writePanels(QStringLiteral("default"));
            shot(tradingPage(), QStringLiteral("e2e-trading-default"));
            // The restore says it was done; the notice goes before the next step.
            auto* notice = anyChild<QWidget>(QStringLiteral("layoutRestoreNotice"));
            if (!notice) return false;
            notice->close();
            return true;
        });
        addLogOutStep();
    }

    // What of a funds account other than `account` the order lists hold: "" when nothing.
    static QString foreignRecords(const QString& account)
    {
        QStringList out;
        for (const TradeEntrustNodeData& o : OMSTradeChannel::getInstance()->getEntrustList())
            if (!o.orderId.contains(account)) out << QStringLiteral("order ") + o.orderId;
        for (const TradeOverInfoData& d : OMSTradeChannel::getInstance()->getTradeList())
            if (!d.orderId.contains(account)) out << QStringLiteral("deal ") + d.orderId;
        return out.join(QStringLiteral(", "));
    }

    int tableRows(const char* pageClass) const
    {
        int rows = 0;
        if (QWidget* page = partOf(tradingPage(), pageClass))
            for (QTableWidget* table : page->findChildren<QTableWidget*>()) rows += table->rowCount();
        return rows;
    }

    // The restart after the log-out of "tradingagain": the other demo user logs in, and its
    // trade account with it; nothing of the first account shows before or after.
    void buildOtherAccount()
    {
        m_account = QString::fromLocal8Bit(qgetenv("QV_E2E_OTHER_ACCOUNT"));
        m_password = QString::fromLocal8Bit(qgetenv("QV_E2E_OTHER_PASSWORD"));
        m_otherFunds = QString::fromLocal8Bit(qgetenv("QV_E2E_OTHER_FUNDS"));
        m_loginPicture = QStringLiteral("e2e-trading-other-login");
        addLoginSteps(QStringLiteral("login dialog after the restart"), QStringLiteral("type the other account"),
                      QStringLiteral("e2e-login-other"));
        addMainWindowSteps(QStringLiteral("e2e-main-other"));
        add("open the trading page", [this] { return openTradingPage(); });
        add("nothing listed before the trade login", [this] {
            if (!settle(3000)) return false;
            const int orders = OMSTradeChannel::getInstance()->getEntrustList().size();
            const int deals = OMSTradeChannel::getInstance()->getTradeList().size();
            const int positions = OMSTradeChannel::getInstance()->getPositionList().size();
            const int rows = tableRows("AppEntrustWidget") + tableRows("AppPositionsWidget");
            write(QStringLiteral("before the trade login: orders %1 deals %2 positions %3 rows %4 assets %5")
                      .arg(orders).arg(deals).arg(positions).arg(rows).arg(OMSTradeChannel::getInstance()->getAssets().size()));
            shot(tradingPage(), QStringLiteral("e2e-trading-other-before-login"));
            return orders + deals + positions + rows == 0 && OMSTradeChannel::getInstance()->getAssets().isEmpty();
        }, 10000, false);
        add("log the trade account in", [this] { return tradeLogin(); }, 90000);
        add("the other account's tables", [this] {
            if (OMSTradeChannel::getInstance()->getEntrustList().isEmpty() || tableRows("AppPositionsWidget") == 0) return false;
            if (!settle(3000)) return false;
            const QString foreign = foreignRecords(m_otherFunds);
            write(QStringLiteral("orders %1 deals %2 rows %3; not of %4: %5")
                      .arg(OMSTradeChannel::getInstance()->getEntrustList().size())
                      .arg(OMSTradeChannel::getInstance()->getTradeList().size())
                      .arg(tableRows("AppPositionsWidget"))
                      .arg(m_otherFunds, foreign.isEmpty() ? QStringLiteral("none") : foreign));
            shot(tradingPage(), QStringLiteral("e2e-trading-other-after-login"));
            return foreign.isEmpty();
        }, 60000, false);
        add("the other account's messages", [this] {
            QWidget* window = topLevel("MessageWindow");
            if (!window) {
                if (!m_pressed) {
                    if (auto* b = anyChild<QPushButton>(QStringLiteral("menumMessageBtn"))) QTimer::singleShot(0, b, [b] { b->click(); });
                    m_pressed = true;
                }
                return false;
            }
            if (OMSTradeChannel::getInstance()->getTradeList().isEmpty() || !settle(2000)) return false;
            shot(window, QStringLiteral("e2e-trading-other-messages"));
            window->close();
            return foreignRecords(m_otherFunds).isEmpty();
        }, 30000, false);
        add("close the main window", [this] {
            m_main->close();
            return true;
        }, 1000);
    }

    bool openSettings()
    {
        if (auto* b = anyChild<QAbstractButton>(QStringLiteral("menuSettingBtn"))) {
            // The menu bar's button opens the tool menu; its first entry the settings.
            QWidget* tool = topLevel("MenuToolWidget");
            if (!tool) {
                b->click();
                return false;
            }
            const QList<QPushButton*> entries = tool->findChildren<QPushButton*>();
            if (entries.isEmpty()) return false;
            QMetaObject::invokeMethod(entries.first(), "click", Qt::QueuedConnection);
        } else {
            FrameManager::getInstance()->FrameManagerSendMessage(QVariant::fromValue(static_cast<RwhfInfoData>(0)));
        }
        return true;
    }

    // Opens the quote-line list of the bottom bar and picks another line.
    bool switchLine()
    {
        if (m_lineChosen) {
            if (!settle(3000)) return false;
            shot(m_main, QStringLiteral("e2e-main-after-line-switch"));
            return true;
        }
        auto* list = qobject_cast<QAbstractItemView*>(anyChild<QWidget>(QStringLiteral("linkSelectLsv")));
        if (!list || !list->isVisible()) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* v = w->findChild<QAbstractItemView*>(QStringLiteral("linkSelectLsv"));
                if (v && v->window()->isVisible()) list = v;
            }
        }
        if (!list || !list->window()->isVisible()) {
            for (QWidget* w : m_main->findChildren<QWidget*>())
                if (w->inherits("BottomWidget")) QMetaObject::invokeMethod(w, "onLinkBtnClicked");
            return false;
        }
        if (!list->model() || list->model()->rowCount() < 2) return false;
        if (!settle(1000)) return false;
        shot(list->window(), QStringLiteral("e2e-lines"));
        const int current = list->currentIndex().row();
        const QModelIndex other = list->model()->index(current == 0 ? 1 : 0, 0);
        write(QStringLiteral("choosing line row %1 (was %2)").arg(other.row()).arg(current));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualRect(other).center());
        m_lineChosen = true;
        return false;
    }

    void buildRestarted()
    {
        m_steps.push_back({QStringLiteral("user agreement"), [this] { return agreement(); }, 120000, true});
        m_steps.push_back({QStringLiteral("login dialog after the restart"), [this] { return loginReady(); }, 120000, true});
        m_steps.push_back({QStringLiteral("close the login dialog"), [this] {
                               SarvikLoglinDilog* d = loginDialog();
                               shot(d, QStringLiteral("e2e-login-restarted"));
                               auto* close = d->loginPage()->findChild<QPushButton*>(QStringLiteral("loginclosebtn"));
                               if (close) QTest::mouseClick(close, Qt::LeftButton);
                               else d->reject();
                               return true;
                           },
                           1000, true});
    }

    // After a language restart: the saved account logs in by itself, or is typed in again.
    void buildRestartedLogin()
    {
        m_steps.push_back({QStringLiteral("login after the restart"), [this] {
                               if (topLevel(nullptr, QStringLiteral("SarvikSolution"))) return true;
                               if (!m_loginTyped && loginReady() && settle(3000)) {
                                   if (topLevel(nullptr, QStringLiteral("SarvikSolution"))) return true;
                                   write(QStringLiteral("typing the account again"));
                                   typeAccount(loginDialog());
                                   m_loginTyped = true;
                               }
                               return m_loginTyped;
                           },
                           180000, true});
        addMainWindowSteps(QStringLiteral("e2e-main-restarted"));
        m_steps.push_back({QStringLiteral("close the main window"), [this] {
                               m_main->close();
                               return true;
                           },
                           1000, true});
    }

    bool settle(int ms)
    {
        if (!m_settle.isValid()) m_settle.start();
        if (m_settle.elapsed() < ms) return false;
        m_settle.invalidate();
        return true;
    }

    // What is on screen when a step did not come true.
    void listWindows(bool pictures)
    {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            write(QStringLiteral("  window %1 \"%2\" %3x%4")
                      .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                      .arg(w->width())
                      .arg(w->height()));
            if (pictures) shot(w, QStringLiteral("e2e-failed-%1").arg(++n));
        }
    }

    // The longest stall of the run and of each step, once the last step is done.
    void writeStalls()
    {
        write(QStringLiteral("longest stall %1 ms").arg(m_longestStall));
        for (std::size_t i = 0; i < m_steps.size() && i < m_stepStalls.size(); ++i)
            write(QStringLiteral("longest stall in %1: %2 ms").arg(m_steps[i].name).arg(m_stepStalls[i]));
    }

    void tick()
    {
        // The longest time the event loop did not come back to the driver's timer, counted from
        // the end of the driver's previous turn: its own work (pictures) is not the program's.
        if (m_stepStalls.size() != m_steps.size()) m_stepStalls.resize(m_steps.size(), 0);
        if (m_tickClock.isValid()) {
            const qint64 stall = m_tickClock.elapsed() - 50;
            m_longestStall = std::max<qint64>(m_longestStall, stall);
            if (m_index < m_steps.size()) {
                m_stepStalls[m_index] = std::max<qint64>(m_stepStalls[m_index], stall);
                if (stall > 100) write(QStringLiteral("stall %1 ms in %2").arg(stall).arg(m_steps[m_index].name));
            }
        }
        struct Restart {
            QElapsedTimer& clock;
            ~Restart() { clock.start(); }
        } restart{m_tickClock};
        if (m_busy || m_index >= m_steps.size()) return;
        m_busy = true; // a step may run a nested event loop (a modal dialog)
        Step& step = m_steps[m_index];
        if (!m_stepClock.isValid()) {
            m_stepClock.start();
            write(QStringLiteral("step %1").arg(step.name));
        }
        if (step.poll()) {
            write(QStringLiteral("ok %1").arg(step.name));
            next();
        } else if (m_stepClock.elapsed() > (m_limitMs > 0 ? std::min(m_limitMs, step.limitMs) : step.limitMs)) {
            if (step.required) {
                write(QStringLiteral("failed %1").arg(step.name));
                listWindows(true);
                m_index = m_steps.size();
                QCoreApplication::exit(3);
            } else {
                write(QStringLiteral("missing %1").arg(step.name));
                listWindows(false);
                next();
            }
        }
        m_busy = false;
    }

    void next()
    {
        m_pressed = false;
        ++m_index;
        if (m_index == m_steps.size()) writeStalls();
        m_stepClock.invalidate();
        m_settle.invalidate();
    }

    QFile m_log;
    QString m_shots, m_account, m_password;
    QElapsedTimer m_clock, m_stepClock, m_settle, m_tickClock, m_loginClock, m_tradeLoginClock;
    qint64 m_longestStall = 0;
    std::vector<qint64> m_stepStalls; // the longest stall of each step
    int m_navY = -1;
    bool m_smsAsked = false;
    bool m_smsTyped = false;
    bool m_loginShot = false;
    double m_orderPrice = 0;
    int m_orderVolume = 0;
    QString m_openOrder, m_fillOrder;
    QStringList m_knownOrders;
    bool m_cancelConfirmed = false;
    QStringList m_loanBefore;
    QString m_loanOrder, m_loanOperation;
    double m_changedPrice = 0;
    struct PageBuild {
        QPointer<QObject> page;
        qint64 startMs;
        qint64 endMs;
    };
    std::vector<PageBuild> m_pageBuilds;
    static constexpr int kPickLimitMs = 20000;
    // A timed watch-list pick, from its click to the time-share chart painted.
    struct PickState {
        int row = 0; // the next watch-list row to try
        QPointer<SarvikSignalStock> page;
        QPointer<TimerPannal> panel;
        StockSearch before;
        StockSearch picked;
        QElapsedTimer clock;
        qint64 paintStartMs = -1;
        qint64 paintedMs = -1;
    };
    PickState m_pick;
    QString m_exportDir, m_otherFunds;
    QString m_loginPicture = QStringLiteral("e2e-trading-login");
    QStringList m_exportsBefore;
    bool m_exportPressed = false;
    bool m_exportNoticeAnswered = false;
    bool m_changeConfirmed = false;
    QTimer m_timer;
    std::vector<Step> m_steps;
    std::size_t m_index = 0;
    bool m_busy = false;
    bool m_agreementShot = false;
    bool m_lineChosen = false;
    bool m_searchTyped = false;
    bool m_pressed = false;
    bool m_loginTyped = false;
    bool m_dayShown = false;
    bool m_overlayTyped = false;
    bool m_f10Sent = false;
    UrlRecorder m_urls;
    int m_limitMs = 0;
    QWidget* m_main = nullptr;
};

void startDriver()
{
    if (qEnvironmentVariableIsEmpty("QV_E2E_LOG")) return;
    // Programs the terminal starts inherit the preload (the crash reporter): widgets only.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    new Driver;
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDriver)

#include "StationDriver.moc"
