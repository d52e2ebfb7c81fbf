// The user agreement as the terminal shows it: under the program's application object, in
// each skin.
#include "StationTestSupport.h"

#include <SarvikChartLib/Initialize.h>
#include <SarvikLoglinDilog/DutyStatement.h>
#include <SarvikLoglinDilog/Statement.h>
#include <SharedGlobals/LTranslater.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>


#include <algorithm>
#include <cstdlib>

namespace {

// True when the colour lies (per channel, with some room for anti-aliasing) between the two.
bool between(const QColor& c, const QColor& from, const QColor& to, int room)
{
    const int channels[3][3] = {{c.red(), from.red(), to.red()},
                                {c.green(), from.green(), to.green()},
                                {c.blue(), from.blue(), to.blue()}};
    for (const auto& ch : channels)
        if (ch[0] < std::min(ch[1], ch[2]) - room || ch[0] > std::max(ch[1], ch[2]) + room) return false;
    return true;
}

} // namespace

// The disabled agree button shows its text once, in the skin's disabled text colour, over a
// plain face: no picture of another button drawn behind the text (the show-password eye once
// was, by the object name both carried), and a colour that tells disabled from enabled.
TEST(AgreementLook, DisabledAgreeButtonDrawsItsTextOnceInEverySkin)
{
    for (const int skin : {0, 1}) {
        const QString name = skin == 0 ? QStringLiteral("dark") : QStringLiteral("light");
        SCOPED_TRACE(name.toStdString());
        if (skin == 0) Initialize::INITIALIZE(0);
        else Initialize::loadLightSkin();
        DutyStatement dialog;
        dialog.show();
        auto* agree = dialog.findChild<QPushButton*>(QStringLiteral("passwd"));
        ASSERT_NE(agree, nullptr);
        ASSERT_FALSE(agree->isEnabled());
        agree->setText(QStringLiteral("同意"));
        // The button is at the bottom of the terms (scrolled to on a small screen).
        if (auto* scroll = dialog.findChild<QScrollArea*>()) scroll->ensureWidgetVisible(agree);
        StationTest::screenshot(&dialog, QStringLiteral("agreement-%1").arg(name));

        // The button as it shows over the dialog, and eight times larger, pixel by pixel, for the eye.
        const QRect area(agree->mapTo(&dialog, QPoint(0, 0)), agree->size());
        const QImage withText = dialog.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        withText.scaled(withText.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .save(QDir::currentPath() + QStringLiteral("/screenshots/agreement-button-%1.png").arg(name));
        agree->setText(QString());
        const QImage face = dialog.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        agree->setText(QStringLiteral("同意"));
        ASSERT_EQ(withText.size(), face.size());

        // Without its text the face is one colour (inside the rounded corners).
        const QRect inner = face.rect().adjusted(3, 3, -3, -3);
        const QColor plain = face.pixelColor(inner.topLeft());
        int spots = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x)
                if (face.pixelColor(x, y) != plain) ++spots;
        EXPECT_EQ(spots, 0) << "a picture behind the text";

        // The text: blends of the face and the disabled text colour only.
        const QColor disabled = agree->palette().color(QPalette::Disabled, QPalette::ButtonText);
        EXPECT_NE(disabled.rgb(), agree->palette().color(QPalette::Active, QPalette::ButtonText).rgb());
        EXPECT_NE(disabled.rgb(), plain.rgb());
        int changed = 0, stray = 0;
        QString firstStray;
        for (int y = inner.top(); y <= inner.bottom(); ++y) {
            for (int x = inner.left(); x <= inner.right(); ++x) {
                const QColor shown = withText.pixelColor(x, y);
                if (shown == face.pixelColor(x, y)) continue;
                ++changed;
                if (between(shown, face.pixelColor(x, y), disabled, 24)) continue;
                if (stray++ == 0)
                    firstStray = QStringLiteral("%1 over %2 at %3,%4").arg(shown.name(), face.pixelColor(x, y).name()).arg(x).arg(y);
            }
        }
        EXPECT_GT(changed, 20) << "no text drawn";
        EXPECT_EQ(stray, 0) << "of " << changed << " text pixels, in " << disabled.name().toStdString() << "; first "
                            << firstStray.toStdString();
    }
    qApp->setStyleSheet(QString());
}

// Title, terms, check box and button read in the interface's language, each language file
// giving the whole dialog; no paragraph of the terms is left in the other language.
TEST(AgreementLook, TitleAndTermsInTheInterfacesLanguage)
{
    const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    const struct {
        const char* file;
        LTranslater::Language language;
        bool chinese;
    } languages[] = {{"English.ini", LTranslater::English, false}, {"Sim_chinese.ini", LTranslater::Chinese, true}};
    for (const auto& l : languages) {
        SCOPED_TRACE(l.file);
        LTranslater::lg = l.language;
        ASSERT_TRUE(LTranslater::loadFile(QStringLiteral(QV_STATION_LANGUAGE_DIR "/") + QString::fromLatin1(l.file)));
        DutyStatement dialog;
        dialog.show();
        const auto* title = dialog.findChild<QLabel*>(QStringLiteral("titleLb"));
        const auto* terms = dialog.findChild<QLabel*>(QStringLiteral("vers"));
        ASSERT_NE(title, nullptr);
        ASSERT_NE(terms, nullptr);
        EXPECT_EQ(title->text(), LTranslater::getTranstext(36));
        EXPECT_EQ(title->text().contains(han), l.chinese) << title->text().toStdString();
        // An introduction, an empty line and five numbered terms, each indented.
        const QStringList paragraphs = terms->text().split(QLatin1Char('\n'));
        ASSERT_EQ(paragraphs.size(), 7) << terms->text().toStdString();
        EXPECT_TRUE(paragraphs[1].isEmpty());
        for (int i = 0; i < paragraphs.size(); ++i) {
            if (i == 1) continue;
            const QString& p = paragraphs[i];
            EXPECT_TRUE(p.startsWith(QStringLiteral("       ")) && p.trimmed().size() > 20) << i << ": " << p.toStdString();
            EXPECT_EQ(p.contains(han), l.chinese) << i << ": " << p.toStdString();
            if (i >= 2) EXPECT_TRUE(p.trimmed().startsWith(QStringLiteral("%1. ").arg(i - 1))) << p.toStdString();
        }
        if (!l.chinese) EXPECT_GT(terms->text().size(), 900);
        for (int text : {34, 35}) {
            const QString shown = text == 34 ? dialog.findChild<QAbstractButton*>(QStringLiteral("setting"))->text()
                                             : dialog.findChild<QAbstractButton*>(QStringLiteral("passwd"))->text();
            EXPECT_EQ(shown, LTranslater::getTranstext(text));
            EXPECT_EQ(shown.contains(han), l.chinese) << shown.toStdString();
        }
    }
    LTranslater::lg = LTranslater::Chinese;
    ASSERT_TRUE(StationTest::loadPlaceholderTexts());
}
