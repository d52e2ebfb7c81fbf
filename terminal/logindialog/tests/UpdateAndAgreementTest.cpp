#include "LoginTestSupport.h"

#include <SarvikLoglinDilog/DutyStatement.h>
#include <SarvikLoglinDilog/QDutyStatement.h>
#include <SarvikLoglinDilog/QStatement.h>
#include <SarvikLoglinDilog/Statement.h>
#include <SarvikLoglinDilog/UpdateWidget.h>

#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/MyProgressBar.h>
#include <SharedGlobals/LTranslater.h>

#include <PlatformOs/ProcessControl.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <unistd.h>

using namespace LoginTest;

namespace {

class UpdateTest : public UserFolder {
protected:
    void SetUp() override
    {
        UserFolder::SetUp();
        control.setProcesses({::getpid(), 777001, 777002});
        UpdateWidget::setProcessControl(&control);
        UpdateWidget::setExitHook([this] { ++exits; });
        UpdateWidget::setMessageHook([this](const QString&, const QString& text) { messages << text; });
    }
    void TearDown() override
    {
        UpdateWidget::setProcessControl(nullptr);
        UpdateWidget::setExitHook(nullptr);
        UpdateWidget::setMessageHook(nullptr);
        UserFolder::TearDown();
    }
    UPdateInfo offer(const std::string& url, const std::string& md5, bool forced = false) const
    {
        UPdateInfo info;
        info.forced = forced;
        info.url = QString::fromStdString(url);
        info.checksum = QString::fromStdString(md5);
        info.version = QStringLiteral("9.9.0");
        info.text = QStringLiteral("Faster login.");
        return info;
    }
    static QPushButton* button(UpdateWidget& w, int text)
    {
        for (QPushButton* b : w.findChildren<QPushButton*>(QStringLiteral("update")))
            if (b->text() == LTranslater::getTranstext(text)) return b;
        return nullptr;
    }
    bool endedOrTold(int messagesBefore)
    {
        return waitFor([&] { return exits > 0 || messages.size() > messagesBefore; });
    }

    PlatformOs::RecordingProcessControl control;
    int exits = 0;
    QStringList messages;
};

} // namespace

TEST_F(UpdateTest, DownloadsChecksStartsTheInstallerAndEndsTheOtherTerminals)
{
    const UPdateInfo info = offer(backend().installerUrl(), backend().installerMd5());
    for (bool dark : {true, false}) {
        if (dark) Initialize::INITIALIZE(0);
        else Initialize::loadLightSkin();
        UpdateWidget shown(&info);
        shown.show();
        screenshot(&shown, dark ? QStringLiteral("update-dark") : QStringLiteral("update-light"));
    }
    qApp->setStyleSheet(QString());
    UpdateWidget w(&info);
    w.show();
    QPushButton* later = button(w, 57);
    ASSERT_NE(later, nullptr);
    QTest::mouseClick(button(w, 56), Qt::LeftButton);
    EXPECT_FALSE(button(w, 56)->isVisible());
    EXPECT_TRUE(w.progressBar()->isVisible());
    ASSERT_TRUE(endedOrTold(0)) << messages.join(";").toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(";").toStdString();
    EXPECT_EQ(exits, 1);
    // The other copies of the terminal were ended, whole trees; this one by the exit.
    ASSERT_EQ(control.ended().size(), 2u);
    EXPECT_TRUE(control.ended()[0].tree);
    // The installer ran: it records so next to itself.
    const QString record = QFileInfo(w.localPath()).absolutePath() + QStringLiteral("/installer-ran.txt");
    EXPECT_TRUE(waitFor([&] { return QFile::exists(record); }));
    EXPECT_TRUE(w.localPath().endsWith(QStringLiteral("/SarvikSetup.sh")));
}

TEST_F(UpdateTest, FailuresShowAMessageDeleteTheFileAndBringTheOfferBack)
{
    auto& web = backend().web();
    // Half the installer, then the connection drops.
    web.handle("/download/cut.sh", [](const QV::Testing::WebRequest&) {
        QV::Testing::WebResponse r = QV::Testing::WebResponse::raw(std::string(4096, 'x'));
        r.compress = false;
        r.truncateTo = 1000;
        return r;
    });
    const std::string good = backend().installerMd5();
    std::string lower = good;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    struct Case {
        const char* name;
        std::string url;
        std::string md5;
        bool installed;
    };
    const std::string https = backend().installerUrl();
    std::string http = https;
    http.replace(0, 5, "http");
    const Case cases[] = {
        {"wrong digest", https, std::string(32, '0'), false},
        {"digest of 31 digits", https, good.substr(0, 31), false},
        {"network error midway", backend().configBaseUrl() + "../download/cut.sh", good, false},
        {"not https", http, good, false},
        {"no file name", backend().configBaseUrl(), good, false},
        {"lower-case digest", https, lower, true},
    };
    for (const Case& c : cases) {
        exits = 0;
        const int before = messages.size();
        const UPdateInfo info = offer(c.url, c.md5, true);
        UpdateWidget w(&info);
        w.show();
        EXPECT_EQ(button(w, 57), nullptr) << c.name; // forced: no later button
        QTest::mouseClick(button(w, 56), Qt::LeftButton);
        ASSERT_TRUE(endedOrTold(before)) << c.name;
        EXPECT_EQ(exits, c.installed ? 1 : 0) << c.name;
        if (!c.installed) {
            EXPECT_EQ(messages.size(), before + 1) << c.name;
            EXPECT_TRUE(button(w, 56)->isVisible()) << c.name;
            EXPECT_TRUE(w.localPath().isEmpty() || !QFile::exists(w.localPath())) << c.name;
        } else {
            const QString record = QFileInfo(w.localPath()).absolutePath() + QStringLiteral("/installer-ran.txt");
            EXPECT_TRUE(waitFor([&] { return QFile::exists(record); })) << c.name;
        }
    }
}

// The keyboard alone on an optional offer: the update button has it first (Enter updates),
// Tab goes to "later", whose Enter or space postpones the offer; the close button takes no Tab.
TEST_F(UpdateTest, TheKeyboardReachesLaterAndItsEnterPostpones)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key);
        const UPdateInfo info = offer(backend().installerUrl(), backend().installerMd5());
        UpdateWidget w(&info);
        int result = -1;
        QObject::connect(&w, &QDialog::finished, [&](int r) { result = r; });
        w.show();
        w.activateWindow();
        ASSERT_TRUE(waitFor([&] { return w.isActiveWindow(); }));
        EXPECT_EQ(w.focusWidget(), button(w, 56));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(w.focusWidget(), button(w, 57));
        QTest::keyClick(button(w, 57), key);
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(exits, 0);
    }
}

class AgreementTest : public UserFolder {};

TEST_F(AgreementTest, CountdownThenTickThenAgreeStoresTheAcceptance)
{
    DutyStatement dialog;
    Statement* s = dialog.statement();
    QCheckBox* box = s->findChild<QCheckBox*>(QStringLiteral("setting"));
    QPushButton* agree = s->findChild<QPushButton*>(QStringLiteral("passwd"));
    QLabel* countdown = s->findChild<QLabel*>(QStringLiteral("desctime"));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("vers"))->text(), Statement::termsText());
    for (int i = 0; i < 10; ++i) {
        s->tick();
        EXPECT_FALSE(box->isEnabled());
        EXPECT_FALSE(dialog.closeButton()->isEnabled());
        EXPECT_EQ(countdown->text(), QString::number(10 - i));
    }
    s->tick();
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(dialog.closeButton()->isEnabled());
    EXPECT_TRUE(countdown->text().isEmpty());
    box->setChecked(true);
    EXPECT_TRUE(agree->isEnabled());
    box->setChecked(false);
    EXPECT_FALSE(agree->isEnabled());
    box->setChecked(true);
    QTest::mouseClick(agree, Qt::LeftButton);
    EXPECT_TRUE(dialog.accepted);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    QSettings app(SettingSingleton::getInstance()->getAppIni(), QSettings::IniFormat);
    EXPECT_TRUE(app.value(QStringLiteral("Statement/isStatement")).toBool());

    QDutyStatement simple(true);
    simple.resize(756, 550);
    simple.show();
    EXPECT_FALSE(simple.content()->cancelButton()->isVisible());
    QTest::mouseClick(simple.content()->okButton(), Qt::LeftButton);
    EXPECT_EQ(simple.result(), QDialog::Accepted);
}

namespace {
// The widgets Tab reaches in turn from the dialog, as Qt walks its focus chain.
QList<QWidget*> tabOrder(QWidget* dialog)
{
    QList<QWidget*> order;
    for (QWidget* w = dialog->nextInFocusChain(); w && w != dialog; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(dialog)) order << w;
    return order;
}
} // namespace

// The keyboard alone: Escape does nothing while the × is locked, the × is never a Tab stop,
// Enter agrees once the box is ticked (it never presses the ×), and Escape then declines.
TEST_F(AgreementTest, EnterAgreesAndEscapeDeclinesAsTheCloseButtonWould)
{
    DutyStatement dialog;
    Statement* s = dialog.statement();
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible()) << "Escape during the countdown";
    for (int i = 0; i < 11; ++i) s->tick();
    ASSERT_TRUE(dialog.closeButton()->isEnabled());
    const QList<QWidget*> order = tabOrder(&dialog);
    ASSERT_FALSE(order.isEmpty());
    EXPECT_FALSE(order.contains(dialog.closeButton())) << "the x takes a Tab";
    EXPECT_TRUE(order.contains(s->acceptBox()));
    // Enter before the box is ticked agrees to nothing and closes nothing.
    QTest::keyClick(s->acceptBox(), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.accepted);
    QTest::keyClick(s->acceptBox(), Qt::Key_Space);
    ASSERT_TRUE(s->acceptBox()->isChecked());
    QTest::keyClick(s->acceptBox(), Qt::Key_Return);
    EXPECT_TRUE(dialog.accepted);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    DutyStatement declined;
    declined.show();
    for (int i = 0; i < 11; ++i) declined.statement()->tick();
    QTest::keyClick(declined.statement()->acceptBox(), Qt::Key_Escape);
    EXPECT_FALSE(declined.isVisible());
    EXPECT_FALSE(declined.accepted);
    EXPECT_EQ(declined.result(), QDialog::Rejected);
}
