// The history page's export through its own folder dialog, and its calendars in the
// interface's language.

#include "ExportReadBack.h"

#include "AppHistoryWidget.h"

#include <SharedGlobals/LTranslater.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFocusEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// A named namespace: a unity batch joins this file with the other tests.
namespace historyfolder {

AppEntrustResponseData_Node filledOrder()
{
    AppEntrustResponseData_Node n;
    n.exchange = n.stock_info.exchange = QStringLiteral("HKEX");
    n.code = n.stock_info.code = QStringLiteral("00700");
    n.stock_info.name = QStringLiteral("Name");
    n.orderqty = n.matchqty = 100;
    n.orderprice = 10.5;
    n.matchamt = 1050;
    n.orderstatusval = QStringLiteral("4");
    n.dir = 1;
    n.avg_trade_price = QStringLiteral("10.5");
    n.orderdatetime = QStringLiteral("2024-05-06 09:30:00");
    n.order_seq = QStringLiteral("1");
    return n;
}

bool waitFor(const std::function<bool()>& condition)
{
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > 20000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

struct LanguageScope {
    LTranslater::Language saved = LTranslater::lg;
    explicit LanguageScope(LTranslater::Language lg) { LTranslater::lg = lg; }
    ~LanguageScope() { LTranslater::lg = saved; }
};

// A folder picked from the dialog's list is the selection, and the dialog's current folder
// is its parent: the file goes to the picked one.
TEST(AppHistoryFolder, TheWorkbookGoesToTheFolderPickedInTheDialog)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString picked = tmp.path() + QStringLiteral("/导出 here");
    ASSERT_TRUE(QDir().mkpath(picked));
    AppHistoryWidget page;
    page.setToday(QDate(2024, 5, 20));
    QStringList messages;
    page.setMessageShower([&](const QString&, const QString& text) { messages << text; });
    page.resize(1200, 500);
    page.show();
    page.startDateEdit()->setDate({2024, 5, 1});
    page.endDateEdit()->setDate({2024, 5, 7});
    page.searchButton()->click();
    EntrustAnswer answer;
    answer.header.response_code = 0;
    answer.data.details.append(filledOrder());
    page.takeEntrustAnswer(page.latestQuery(), answer);

    QString startedIn;
    bool driven = false;
    std::function<void()> drive = [&] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
        if (!dialog) {
            QTimer::singleShot(20, drive);
            return;
        }
        startedIn = dialog->directory().path();
        dialog->setDirectory(tmp.path());
        dialog->selectFile(QFileInfo(picked).fileName());
        driven = true;
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's Choose button does
    };
    QTimer::singleShot(0, drive);
    page.exportButton()->click();
    ASSERT_TRUE(driven);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty(); }));
    EXPECT_EQ(messages, QStringList{LTranslater::getTranstext(866)});
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing in the browsed folder";
    const QStringList files = QDir(picked).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(readBack(picked + QLatin1Char('/') + files[0]).rowCount(), 2);
    EXPECT_NE(QDir::cleanPath(startedIn), QDir::cleanPath(QCoreApplication::applicationDirPath()));
    EXPECT_NE(QDir::cleanPath(startedIn), QDir::cleanPath(QDir::currentPath()));
}

// The dialog of the next export, also on a page made later, opens in the folder picked last.
TEST(AppHistoryFolder, TheNextExportsDialogOpensInTheFolderPickedLast)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString picked = QDir::cleanPath(tmp.path() + QStringLiteral("/kept"));
    ASSERT_TRUE(QDir().mkpath(picked));
    QStringList startedIn;
    auto exportOnce = [&](const QString& pick) {
        AppHistoryWidget page;
        page.setToday(QDate(2024, 5, 20));
        QStringList messages;
        page.setMessageShower([&](const QString&, const QString& text) { messages << text; });
        page.resize(1200, 500);
        page.show();
        page.startDateEdit()->setDate({2024, 5, 1});
        page.endDateEdit()->setDate({2024, 5, 7});
        page.searchButton()->click();
        EntrustAnswer answer;
        answer.header.response_code = 0;
        answer.data.details.append(filledOrder());
        page.takeEntrustAnswer(page.latestQuery(), answer);
        std::function<void()> drive = [&] {
            QFileDialog* dialog = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
            if (!dialog) {
                QTimer::singleShot(20, drive);
                return;
            }
            startedIn << QDir::cleanPath(dialog->directory().path());
            dialog->setDirectory(QFileInfo(pick).path());
            dialog->selectFile(QFileInfo(pick).fileName());
            static_cast<QDialog*>(dialog)->accept();
        };
        QTimer::singleShot(0, drive);
        page.exportButton()->click();
        return waitFor([&] { return !messages.isEmpty(); });
    };
    ASSERT_TRUE(exportOnce(picked));
    ASSERT_TRUE(exportOnce(picked));
    ASSERT_EQ(startedIn.size(), 2);
    EXPECT_EQ(startedIn[1], picked);
    EXPECT_EQ(QDir(picked).entryList(QDir::Files).size(), 2);
}

TEST(AppHistoryFolder, TheCalendarsSpeakTheInterfacesLanguage)
{
    const struct {
        LTranslater::Language lg;
        QLocale::Language language;
        const char* may;
    } cases[] = {
        {LTranslater::Chinese, QLocale::Chinese, "五月"},
        {LTranslater::English, QLocale::English, "May"},
    };
    for (const auto& c : cases) {
        LanguageScope scope(c.lg);
        AppHistoryWidget page;
        page.resize(1200, 500);
        page.show();
        QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(page.startDateEdit(), &focus); // the calendar is made here
        QCalendarWidget* calendar = page.startDateEdit()->calendarWidget();
        EXPECT_EQ(calendar->locale().language(), c.language) << c.may;
        EXPECT_EQ(calendar->locale().standaloneMonthName(5), QString::fromUtf8(c.may));
    }
}

} // namespace historyfolder
