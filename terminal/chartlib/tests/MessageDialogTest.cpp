#include <SarvikChartLib/MessageDialog.h>
#include <SarvikChartLib/NewMessageBox.h>
#include <SarvikChartLib/NoticeBox.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <QTimer>

#include <functional>

namespace {

// Runs showInfo while `act` plays the user on the dialog once it is up.
int runShowInfo(bool hideCheck, bool hideCancel, const std::function<void(MessageDialog*)>& act)
{
    QTimer::singleShot(0, [act] {
        auto* d = qobject_cast<MessageDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        act(d);
    });
    return showInfo("Order", "Cancel all open orders?", 12, hideCheck, hideCancel, nullptr);
}

QPushButton* button(QWidget* d, const char* name) { return d->findChild<QPushButton*>(QLatin1String(name)); }

int lineHeight(int px)
{
    QFont f;
    f.setPixelSize(px);
    return QFontMetrics(f).height();
}

int width(int px, const QString& s)
{
    QFont f;
    f.setPixelSize(px);
    return QFontMetrics(f).horizontalAdvance(s);
}

// The longest run of 'x' that fits the 260-pixel line.
QString fullLine()
{
    QString s;
    while (width(12, s + 'x') <= 260) s += 'x';
    return s;
}

} // namespace

TEST(ShowInfoTest, ResultByHowTheUserAnswers)
{
    struct Case {
        const char* what;
        std::function<void(MessageDialog*)> act;
        int expected;
    };
    const Case cases[] = {
        {"confirm", [](MessageDialog* d) { QTest::mouseClick(button(d, "systemBtn"), Qt::LeftButton); }, 1},
        {"enter", [](MessageDialog* d) { QTest::keyClick(d, Qt::Key_Return); }, 1},
        {"cancel", [](MessageDialog* d) { QTest::mouseClick(button(d, "cancelButton"), Qt::LeftButton); }, 0},
        {"close", [](MessageDialog* d) { QTest::mouseClick(button(d, "closeBtn"), Qt::LeftButton); }, 0},
        {"escape", [](MessageDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(runShowInfo(true, false, c.act), c.expected) << c.what;
}

TEST(ShowInfoTest, CheckBoxStateGoesOutOnceBeforeClosing)
{
    int emitted = 0;
    bool state = false;
    runShowInfo(false, false, [&](MessageDialog* d) {
        QObject::connect(d, &MessageDialog::sigCheckedChanged, [&](bool b) {
            ++emitted;
            state = b;
        });
        d->findChild<QCheckBox*>("setting")->setChecked(true);
        button(d, "systemBtn")->click();
    });
    EXPECT_EQ(emitted, 1);
    EXPECT_TRUE(state);

    emitted = 0;
    runShowInfo(true, false, [&](MessageDialog* d) {
        QObject::connect(d, &MessageDialog::sigCheckedChanged, [&](bool) { ++emitted; });
        button(d, "systemBtn")->click();
    });
    EXPECT_EQ(emitted, 0);
}

TEST(MessageDialogTest, WrapsAtTheLineWidthAndAtLineBreaks)
{
    const QString full = fullLine();
    const int fh = lineHeight(12);
    struct Case {
        QString text;
        QStringList runs;
    };
    const Case cases[] = {
        {full, {full}},
        {full + "x", {full, "x"}},
        {"short\nline", {"short\nline"}}, // fits: one run whatever it holds
        {full + "\n\nend", {full, "", "end"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        MessageDialog d("Order", true, false);
        d.SetSizeFont(c.text, 12);
        QStringList runs;
        for (const auto& r : d.textRuns()) runs << r.second;
        EXPECT_EQ(runs, c.runs) << c.text.toStdString();
        const int confirmH = d.findChild<QPushButton*>("systemBtn")->height();
        EXPECT_EQ(d.size(), QSize(300, 32 + 15 + c.runs.size() * (fh + 5) + confirmH + 30)) << c.text.toStdString();
    }
}

// A wrapped line is drawn whole: its box is as wide as the text's exact advance, so the painter
// never breaks off its last word onto a line the box cannot show.
TEST(MessageDialogTest, EveryWrappedLineIsDrawnWhole)
{
    const QString texts[] = {
        QStringLiteral("Result:   The order system refused the order (3006: refused)"),
        QStringLiteral("P80012345-000001: no answer from the order system in time, so the outcome is unknown. "
                       "The order is followed and its report will show it."),
        QStringLiteral("The session with the server has ended. Log in to the terminal again, then log in to trading."),
    };
    for (int px = 11; px <= 18; ++px) {
        QFont f;
        f.setPixelSize(px);
        for (const QString& text : texts) {
            MessageDialog d("Order", true, false);
            d.SetSizeFont(text, px);
            ASSERT_GT(d.textRuns().size(), 1) << px;
            QString drawn;
            for (const auto& r : d.textRuns()) {
                // What the painter lays out in the run's box, as its paint event draws it.
                QTextLayout layout(r.second, f);
                layout.beginLayout();
                int lines = 0;
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(r.first.width());
                    ++lines;
                }
                layout.endLayout();
                EXPECT_EQ(lines, 1) << px << " px: " << r.second.toStdString();
                drawn += (drawn.isEmpty() ? QString() : QStringLiteral(" ")) + r.second;
            }
            EXPECT_EQ(drawn.simplified(), text.simplified()) << px;
        }
    }
}

TEST(MessageDialogTest, SpecialTitleCentresTheMessage)
{
    ASSERT_EQ(ScreensDpi::getInstance().getRealRate(), 1.0);
    MessageDialog d(LTranslater::getTranstext(494), true, false);
    d.SetSizeFont("A very long message that would wrap in the other layout of the dialog box", 12);
    EXPECT_TRUE(d.isCentred());
    EXPECT_EQ(d.size(), QSize(337, 240));
    EXPECT_EQ(d.findChild<QPushButton*>("systemBtn")->size(), QSize(116, 32));
}

TEST(MessageDialogTest, CheckBoxStandsAboveTheButtonRowWithoutCancel)
{
    MessageDialog d("Order", false, true);
    d.SetSizeFont("Do not show again?", 12);
    d.show();
    const QPushButton* confirm = d.findChild<QPushButton*>("systemBtn");
    const QCheckBox* box = d.findChild<QCheckBox*>("setting");
    EXPECT_EQ(box->pos(), QPoint(20, d.height() - confirm->height() - 20));
    EXPECT_EQ(confirm->y(), d.height() - confirm->height() - 15);
}

TEST(MessageDialogTest, BrokerPagesOpenOverHttps)
{
    QList<QUrl> opened;
    MessageDialog::setUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    MessageDialog::setOpenAccountHost("open.broker.test");
    MessageDialog::setRiskHost("www.broker.test");

    auto* d = new MessageDialog("Order", true, false);
    d->SetSizeFont("Account", 12);
    d->SetBtnText();
    QSignalSpy reboot(d, &MessageDialog::SigReboot);
    d->show();
    QList<QPushButton*> buttons;
    for (QPushButton* b : d->findChildren<QPushButton*>("systemBtn"))
        if (b->isVisible()) buttons << b;
    ASSERT_EQ(buttons.size(), 2);
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    buttons[1]->click();
    EXPECT_EQ(reboot.count(), 1);
    EXPECT_TRUE(d->isVisible());
    buttons[0]->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl("https://open.broker.test/open"));

    MessageDialog risk("Risk", true, false);
    risk.SetSizeFont("High risk", 12);
    const int before = risk.height();
    risk.setAnPan();
    EXPECT_GT(risk.height(), before);
    risk.findChild<QPushButton*>("blueLableBtn")->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QUrl("https://www.broker.test/qa/three/328?islogin=false"));
    MessageDialog::setUrlOpener([](const QUrl&) { return false; });
}

TEST(NewMessageBoxTest, SizeFollowsParagraphs)
{
    NewMessageBox box("Notice", 12);
    box.SetText({QString(40, QChar(0x4e70)), QString()});
    QFont f;
    f.setPixelSize(12);
    const QFontMetrics fm(f);
    EXPECT_EQ(box.width(), 34 * fm.horizontalAdvance(QChar(0x4e70)) + 30);
    EXPECT_EQ(box.height(), 32 + 40 + 2 * (fm.height() + 1) + 10);
}

// Desktops whose style puts pictures on dialog buttons (X11 without a desktop theme) gave the
// notice's OK a green arrow beside its word; the terminal's notice buttons carry none.
TEST(NoticeBoxTest, TheOkCarriesNoPictureWhereTheStyleGivesButtonsOne)
{
    struct ButtonsWithIcons : QProxyStyle {
        using QProxyStyle::QProxyStyle;
        int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                      QStyleHintReturn* data) const override
        {
            if (hint == QStyle::SH_DialogButtonBox_ButtonsHaveIcons) return 1;
            return QProxyStyle::styleHint(hint, option, widget, data);
        }
    };
    const QString before = QApplication::style()->objectName();
    QApplication::setStyle(new ButtonsWithIcons(QStringLiteral("fusion")));
    struct Restore {
        QString name;
        ~Restore() { QApplication::setStyle(name); }
    } restore{before};
    QWidget parent;
    QMessageBox* box = NoticeBox::show(&parent, QStringLiteral("notice"), QStringLiteral("F10"), QStringLiteral("text"));
    ASSERT_NE(box, nullptr);
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->icon().isNull());
    EXPECT_EQ(ok->text(), LTranslater::getTranstext(12));
    box->close();
}

namespace {

// A notice asked again while it is open is the same notice with the newer text; Enter closes it.
TEST(NoticeBoxTest, AskedAgainWhileOpenItIsOneNoticeThatEnterCloses)
{
    QWidget parent;
    parent.show();
    QMessageBox* first = NoticeBox::show(&parent, QStringLiteral("notice"), QStringLiteral("F10"), QStringLiteral("one"));
    QMessageBox* second = NoticeBox::show(&parent, QStringLiteral("notice"), QStringLiteral("F10"), QStringLiteral("two"));
    EXPECT_EQ(second, first);
    EXPECT_EQ(parent.findChildren<QMessageBox*>(QStringLiteral("notice")).size(), 1);
    EXPECT_EQ(first->text(), QStringLiteral("two"));
    // Another notice is a notice of its own.
    QMessageBox* other = NoticeBox::show(&parent, QStringLiteral("other"), QStringLiteral("News"), QStringLiteral("x"));
    EXPECT_NE(other, first);
    other->close();

    EXPECT_EQ(first->defaultButton(), first->button(QMessageBox::Ok));
    QPointer<QMessageBox> alive(first);
    QTest::keyClick(first, Qt::Key_Return);
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible()) << "Enter closes the notice";
    // Once closed, asking again shows a new one.
    QMessageBox* again = NoticeBox::show(&parent, QStringLiteral("notice"), QStringLiteral("F10"), QStringLiteral("three"));
    EXPECT_TRUE(again->isVisible());
    again->close();
}

} // namespace
