// The tables' export messages in the terminal's skin, as the user sees them: written to the
// build folder for a look.

#include "TestPictures.h"

#include <SarvikChartLib/Initialize.h>
#include <SarvikChartLib/MessageDialog.h>
#include <SharedGlobals/LTranslater.h>
#include <SharedGlobals/ScreensDpi.h>

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(AppTablePanelMessages, ExportMessagesInTheSkin)
{
    Initialize::INITIALIZE(0);
    const struct {
        int text;
        const char* name;
    } messages[] = {{866, "written"}, {9120, "failed"}, {865, "empty-table"}, {1044, "no-positions"}};
    for (const auto& m : messages) {
        const QString text = LTranslater::getTranstext(m.text);
        ASSERT_FALSE(text.isEmpty()) << m.text;
        auto* dialog = new MessageDialog(LTranslater::getTranstext(394), true, true, nullptr);
        dialog->SetSizeFont(text, ScreensDpi::getInstance().getFontsize());
        dialog->show();
        EXPECT_TRUE(dialog->grab().save(apptradingtest::picturePath(QStringLiteral("apptrading-tables-message-%1.png")
                                                                     .arg(QLatin1String(m.name)))));
        delete dialog;
    }
}

} // namespace
