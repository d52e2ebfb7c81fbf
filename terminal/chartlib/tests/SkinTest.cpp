#include <SarvikChartLib/AppSprit.h>
#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/SarvikChartLib.h>

#include "ChartLibTestUtil.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPixmap>
#include <QPushButton>
#include <QApplication>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>

using namespace ChartLibTest;

// Stand-ins for page classes of other libraries that the skin styles by class name.
class Painted : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
protected:
    void paintEvent(QPaintEvent*) override
    {
        QStyleOption opt;
        opt.initFrom(this);
        QPainter p(this);
        style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    }
};

class KLineTitle : public Painted {
    Q_OBJECT
public:
    using Painted::Painted;
};

class TradingBaseWidget : public Painted {
    Q_OBJECT
public:
    using Painted::Painted;
};

namespace {

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& msg) { messages << msg; }

const char* const kFolders[] = {":/Skins/", ":/Skins/Light/"};

} // namespace

TEST(Skin, DarkSkinIsTheFilesBackToBackInJoinOrder)
{
    SkinGuard guard;
    QString expected;
    for (const QString& name : Initialize::skinFiles()) {
        const QString text = readAll(QStringLiteral(":/Skins/") + name);
        ASSERT_FALSE(text.isEmpty()) << name.toStdString();
        expected += text;
    }
    EXPECT_EQ(Initialize::skinFiles().size(), 33);
    EXPECT_EQ(Initialize::skinFiles().first(), "Common.qss");
    EXPECT_EQ(Initialize::skinFiles().last(), "tradingpage.qss");

    qApp->setStyleSheet(QString());
    Initialize::INITIALIZE(1);
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
    Initialize::INITIALIZE(0);
    EXPECT_EQ(qApp->styleSheet(), expected);
}

TEST(Skin, BothSkinsParseWithoutWarningsAndNameOnlyExistingResources)
{
    SkinGuard guard;
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    for (const char* folder : kFolders) {
        const QString sheet = Initialize::joinSkin(QString::fromLatin1(folder));
        ASSERT_FALSE(sheet.isEmpty());
        int names = 0;
        for (auto it = url.globalMatch(sheet); it.hasNext();) {
            const QString path = it.next().captured(1).trimmed();
            ++names;
            EXPECT_TRUE(QFile::exists(path)) << folder << " names " << path.toStdString();
            EXPECT_FALSE(QPixmap(path).isNull()) << path.toStdString();
        }
        EXPECT_GT(names, 20);

        messages.clear();
        const QtMessageHandler old = qInstallMessageHandler(collect);
        qApp->setStyleSheet(sheet);
        QWidget probe;
        probe.ensurePolished();
        qInstallMessageHandler(old);
        EXPECT_TRUE(messages.isEmpty()) << folder << ": " << messages.join('\n').toStdString();
    }
}

TEST(Skin, LaterFileWinsWhereTwoStyleOneSelector)
{
    SkinGuard guard;
    Initialize::INITIALIZE(0);
    KLineTitle title;
    title.resize(40, 20);
    EXPECT_EQ(rgb(render(title), 20, 10), QColor("#242E3D").rgb() & 0xFFFFFF);

    // AppTradingWidget.qss gives the panel a border that BaseWidget_black.qss takes away.
    TradingBaseWidget panel;
    panel.resize(40, 20);
    EXPECT_EQ(rgb(render(panel), 0, 0), QColor("#1d1f24").rgb() & 0xFFFFFF);
}

// Buttons drawn as text (the forms' links) show the keyboard's focus in both skins: with the
// focus they are drawn otherwise than without it, so Tab can be followed.
TEST(Skin, TextButtonsShowTheKeyboardFocus)
{
    SkinGuard guard;
    for (const char* folder : kFolders) {
        qApp->setStyleSheet(Initialize::joinSkin(QString::fromLatin1(folder)));
        for (const char* name : {"LabelBtn", "LabelBtnl", "colorLabelBtn", "forgetLabelBtn", "lightBuleBtn", "blueLableBtn"}) {
            SCOPED_TRACE(std::string(folder) + name);
            QWidget window;
            auto* link = new QPushButton(QStringLiteral("Register"), &window);
            auto* other = new QPushButton(QStringLiteral("Other"), &window);
            link->setObjectName(QString::fromLatin1(name));
            other->move(0, 40);
            link->resize(80, 24);
            window.resize(100, 80);
            window.show();
            QApplication::setActiveWindow(&window);
            other->setFocus();
            ASSERT_TRUE(other->hasFocus());
            const QImage without = render(*link);
            link->setFocus();
            ASSERT_TRUE(link->hasFocus());
            EXPECT_NE(render(*link), without) << "the focus does not show";
        }
    }
}

TEST(Skin, ImagesTheWidgetsLoadExist)
{
    for (const char* path : {":/Images/logo.png", ":/Images/App.ico", ":/Images/key.png", ":/Images/messclose.png",
                             ":/Images/radiobutton_unchecked.png", ":/Images/radiobutton_unchecked_hover.png",
                             ":/Images/radiobutton_checked.png"})
        EXPECT_FALSE(QPixmap(QString::fromLatin1(path)).isNull()) << path;
}

TEST(Skin, WindowsFontFamilyFallsBackToAnInstalledChineseFont)
{
    Initialize::substituteFonts();
    QFont font(QStringLiteral("Microsoft YaHei"));
    const QString family = QFontInfo(font).family();
    if (!QFontDatabase().families().contains(QStringLiteral("WenQuanYi Micro Hei")))
        GTEST_SKIP() << "the CJK font package is not installed";
    EXPECT_EQ(family, "WenQuanYi Micro Hei");
}

TEST(AppSpritTest, ExternalInputIsAPlainFlag)
{
    auto* app = qobject_cast<AppSprit*>(qApp);
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(app->externalInput);
    app->setExternalInput(true);
    app->setExternalInput(false);
    EXPECT_FALSE(app->externalInput);
    SarvikChartLib a, b;
    a = b; // the library's name class carries nothing
}

#include "SkinTest.moc"
