// The tool pop-up of the menu bar as the terminal shows it, in each skin.
#include "window/MenuToolWidget.h"

#include <SarvikChartLib/Initialize.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QMap>
#include <QPushButton>

namespace {

// The colour that covers most of the button: its face.
QRgb faceOf(QPushButton* button)
{
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QMap<QRgb, int> counts;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) ++counts[shown.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

} // namespace

// The settings button sits above the switch-user and exit buttons and wears the same face, so
// its light text is not drawn on the platform's own light button.
TEST(MenuToolLook, SettingsButtonWearsTheFaceOfItsNeighboursInEverySkin)
{
    for (const int skin : {0, 1}) {
        SCOPED_TRACE(skin == 0 ? "dark" : "light");
        if (skin == 0) Initialize::INITIALIZE(0);
        else Initialize::loadLightSkin();
        MenuToolWidget tool;
        tool.show();
        auto* settings = tool.findChild<QPushButton*>(QStringLiteral("menuToolSettingBtn"));
        auto* switchUser = tool.findChild<QPushButton*>(QStringLiteral("radiusLBtn"));
        auto* exit = tool.findChild<QPushButton*>(QStringLiteral("radiusRBtn"));
        ASSERT_NE(settings, nullptr);
        ASSERT_NE(switchUser, nullptr);
        ASSERT_NE(exit, nullptr);
        const QRgb face = faceOf(switchUser);
        EXPECT_EQ(faceOf(exit), face);
        EXPECT_EQ(QColor(faceOf(settings)).name().toStdString(), QColor(face).name().toStdString());
    }
    Initialize::INITIALIZE(0);
}
