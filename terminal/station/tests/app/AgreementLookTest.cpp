// The user agreement as the terminal shows it: under the program's application object, in
// each skin.
#include "StationTestSupport.h"

#include <SarvikChartLib/Initialize.h>
#include <SarvikLoglinDilog/DutyStatement.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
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
