#include "LoginTestSupport.h"

#include <SarvikLoglinDilog/CustomLogCombox.h>
#include <SarvikLoglinDilog/CustomLogPopu.h>
#include <SarvikLoglinDilog/SettingController.h>

#include <SarvikChartLib/CustomListView.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using namespace LoginTest;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ServerLinePageTest : public UserFolder {
protected:
    void SetUp() override
    {
        UserFolder::SetUp();
        original = backend().stationXml();
    }
    void TearDown() override
    {
        serve(original);
        UserFolder::TearDown();
    }
    static void serve(const std::string& bytes)
    {
        backend().web().handle("/pc_config/station.xml", [bytes](const QV::Testing::WebRequest&) {
            QV::Testing::WebResponse r = QV::Testing::WebResponse::raw(bytes);
            r.compress = false;
            return r;
        });
    }
    std::string original;
    // One run of the worker's load, as the page's thread runs it; its flag.
    bool load()
    {
        SettingController c;
        QSignalSpy done(&c, &SettingController::fileDownComplate);
        c.loadFile();
        EXPECT_EQ(done.count(), 1);
        return done.count() == 1 && done.at(0).at(0).toBool();
    }
};

} // namespace

TEST_F(ServerLinePageTest, FailedOrBrokenDownloadsFallBackToTheLastGoodCopy)
{
    SystemSingleton* sys = SystemSingleton::getInstance();
    const QString working = sys->getServiceFileName();
    const QString good = SettingController::lastGoodFolder() + QStringLiteral("station.xml");
    ASSERT_TRUE(load());
    EXPECT_EQ(sys->getLinkList().size(), 3);
    EXPECT_EQ(fileBytes(good).toStdString(), original);
    EXPECT_EQ(fileBytes(working), fileBytes(good));

    struct Case {
        const char* name;
        std::function<void()> serve;
    };
    const Case cases[] = {
        {"error page",
         [] {
             backend().web().handle("/pc_config/station.xml",
                                    [](const QV::Testing::WebRequest&) { return QV::Testing::WebResponse::html404(); });
         }},
        {"cut file", [this] { serve(original.substr(0, 120)); }},
        {"not XML", [] { serve("<html><body>maintenance</body></html"); }},
        {"dropped", [] {
             backend().web().handle("/pc_config/station.xml",
                                    [](const QV::Testing::WebRequest&) { return QV::Testing::WebResponse::drop(); });
         }},
    };
    for (const Case& c : cases) {
        c.serve();
        sys->setLinkList({});
        EXPECT_FALSE(load()) << c.name;
        EXPECT_EQ(fileBytes(good).toStdString(), original) << c.name << ": the backup stays good";
        EXPECT_EQ(fileBytes(working), fileBytes(good)) << c.name;
        EXPECT_EQ(sys->getLinkList().size(), 3) << c.name << ": the page is filled from the copy";
    }
    // A fresh list that parses replaces both.
    const std::string two = "<S><L LinkNamePush=\"X\" IPAdressPush=\"127.0.0.1\"/><L LinkNamePush=\"Y\"/></S>";
    serve(two);
    EXPECT_TRUE(load());
    EXPECT_EQ(sys->getLinkList().size(), 2);
    EXPECT_EQ(fileBytes(good).toStdString(), two);
    // The index list came from the root folder's "BottomConfig.xml" when there is one.
    QFile bottom(sys->getIndexFileName());
    ASSERT_TRUE(bottom.open(QIODevice::WriteOnly));
    bottom.write(QByteArray::fromStdString(backend().bottomConfigXml()));
    bottom.close();
    load();
    EXPECT_EQ(sys->getIndexInfo().showType, QStringLiteral("area"));
    EXPECT_EQ(sys->getIndexInfo().indexMap.value(QStringLiteral("US")).size(), 2);
}

TEST_F(ServerLinePageTest, AccountBoxPicksAndDeletesSavedAccounts)
{
    QWidget host;
    host.resize(400, 100);
    auto* box = new CustomLogCombox(&host);
    box->setGeometry(10, 10, 300, 40);
    host.show();
    LoginUserData a, b;
    a.number = QStringLiteral("13800138000");
    b.number = QStringLiteral("13700137000");
    box->setUserList({a, b});
    box->setAreaCode(QStringLiteral("+86"));
    QSignalSpy picked(box, &CustomLogCombox::sigChangeData);
    QSignalSpy deleted(box, &CustomLogCombox::sigDelData);
    QTest::qWait(0);
    box->repaint();
    // Hover and press on the right arrow opens the saved accounts.
    const QPoint arrow = box->accountArrowRect().center();
    // The pointer comes over the arrow (offscreen, the move is delivered as an event).
    QMouseEvent move(QEvent::MouseMove, arrow, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(box, &move);
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, arrow);
    CustomLogPopu* popup = box->accountPopup();
    ASSERT_TRUE(popup->isVisible());
    CustomListView* view = popup->view();
    const QRect first = view->visualRect(view->model()->index(0, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    ASSERT_EQ(picked.count(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<LoginUserData>().number, a.number);
    EXPECT_FALSE(popup->isVisible());
    // The delete mark of the second row.
    QTest::mousePress(box, Qt::LeftButton, Qt::NoModifier, arrow);
    ASSERT_TRUE(popup->isVisible());
    const QRect second = view->visualRect(view->model()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(view->geometry().right() - 20, second.center().y()));
    ASSERT_EQ(deleted.count(), 1);
    EXPECT_EQ(deleted.at(0).at(0).toString(), QStringLiteral("+86"));
    EXPECT_EQ(deleted.at(0).at(1).toString(), b.number);
    EXPECT_EQ(view->model()->rowCount(), 1);
}
