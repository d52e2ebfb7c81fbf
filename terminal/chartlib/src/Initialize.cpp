#include <SarvikChartLib/Initialize.h>

#include <QApplication>
#include <QFile>
#include <QFont>

const QStringList& Initialize::skinFiles()
{
    // Later files win where two style the same selector, so the order is part of the skin.
    static const QStringList files = {
        QStringLiteral("Common.qss"),
        QStringLiteral("QLineEdit_black.qss"),
        QStringLiteral("QPushButton_black.qss"),
        QStringLiteral("QLable_black.qss"),
        QStringLiteral("QCheckBox_black.qss"),
        QStringLiteral("QCombox_black.qss"),
        QStringLiteral("QMainWindow_black.qss"),
        QStringLiteral("QListView_black.qss"),
        QStringLiteral("QScrollBar_black.qss"),
        QStringLiteral("SpiritWindow_black.qss"),
        QStringLiteral("SarvikSignalStock_black.qss"),
        QStringLiteral("QSplitter_black.qss"),
        QStringLiteral("QSpinBox_black.qss"),
        QStringLiteral("WebWidget_black.qss"),
        QStringLiteral("BaseDialog_black.qss"),
        QStringLiteral("QMenu_black.qss"),
        QStringLiteral("QRadioButton_black.qss"),
        QStringLiteral("QTableView_black.qss"),
        QStringLiteral("QTabWidget.qss"),
        QStringLiteral("QProgressBar.qss"),
        QStringLiteral("QWidgetStyle.qss"),
        QStringLiteral("AppTradingWidget.qss"),
        QStringLiteral("BaseWidget_black.qss"),
        QStringLiteral("selfstock.qss"),
        QStringLiteral("signalstock.qss"),
        QStringLiteral("apptrading.qss"),
        QStringLiteral("news.qss"),
        QStringLiteral("singlestock.qss"),
        QStringLiteral("market.qss"),
        QStringLiteral("ticket.qss"),
        QStringLiteral("tradetables.qss"),
        QStringLiteral("assets.qss"),
        QStringLiteral("tradingpage.qss"),
    };
    return files;
}

QString Initialize::joinSkin(const QString& folder)
{
    QByteArray all;
    for (const QString& name : skinFiles()) {
        QFile file(folder + name);
        if (!file.open(QIODevice::ReadOnly)) continue;
        all += file.readAll();
    }
    return QString::fromUtf8(all);
}

void Initialize::substituteFonts()
{
    // The sheets and several widgets name the Windows family; Debian's WenQuanYi Micro Hei
    // carries the same Chinese glyphs.
    for (const char* family : {"Microsoft YaHei", "微软雅黑"}) {
        QFont::insertSubstitutions(QString::fromUtf8(family),
                                   {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                    QStringLiteral("DejaVu Sans")});
    }
}

void Initialize::INITIALIZE(int skin)
{
    if (skin == 0) loadBlackSkin();
}

void Initialize::loadBlackSkin()
{
    substituteFonts();
    qApp->setStyleSheet(joinSkin(QStringLiteral(":/Skins/")));
}

void Initialize::loadLightSkin()
{
    substituteFonts();
    qApp->setStyleSheet(joinSkin(QStringLiteral(":/Skins/Light/")));
}
