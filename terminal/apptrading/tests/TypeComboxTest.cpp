#include "AccountItem.h"
#include "TypeCombox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

struct Combo : ::testing::Test {
    void SetUp() override
    {
        combo = std::make_unique<TypeCombox>();
        combo->nowMs = [this] { return clock; };
        combo->reopenGuardMs = 0;
        combo->resize(160, 24);
        combo->show();
        combo->addKind(QStringLiteral("Limit"), 10, true);
        combo->addKind(QStringLiteral("Market"), 14, false);
        combo->addKind(QStringLiteral("Stop"), 16, false);
    }
    void loseFocus()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(combo->list(), &out);
    }
    qint64 clock = 1000;
    std::unique_ptr<TypeCombox> combo;
};

TEST_F(Combo, ChoosingTheShownEntryClosesAndEmitsNothing)
{
    QSignalSpy changes(combo.get(), &TypeCombox::sigTextChanged);
    combo->openList();
    QTest::mouseClick(combo->itemWidget(0), Qt::LeftButton);
    EXPECT_FALSE(combo->isOpen());
    EXPECT_EQ(changes.count(), 0);
    combo->openList();
    QTest::mouseClick(combo->itemWidget(2), Qt::LeftButton);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(combo->currentKind(), 16);
    EXPECT_EQ(combo->currentIndex(), 2);
}

TEST_F(Combo, KeysMoveTheHighlightWithinTheListAndEnterChooses)
{
    combo->openList();
    QTest::keyClick(combo->list(), Qt::Key_Up);
    EXPECT_EQ(combo->highlighted(), 0);
    QTest::keyClick(combo->list(), Qt::Key_Down);
    QTest::keyClick(combo->list(), Qt::Key_Down);
    QTest::keyClick(combo->list(), Qt::Key_Down);
    EXPECT_EQ(combo->highlighted(), 2);
    QTest::keyClick(combo->list(), Qt::Key_Return);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Stop"));
    EXPECT_FALSE(combo->isHintShown());  // the hint follows the chosen entry
    combo->setCurrentText(QStringLiteral("Limit"));
    EXPECT_TRUE(combo->isHintShown());
}

TEST_F(Combo, EscapeFoldsTheListAndKeepsTheShownKind)
{
    QSignalSpy changes(combo.get(), &TypeCombox::sigTextChanged);
    combo->openList();
    QTest::keyClick(combo->list(), Qt::Key_Down);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(combo->list(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_FALSE(combo->isOpen());
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Limit"));
    EXPECT_EQ(combo->highlighted(), 0);
}

TEST_F(Combo, AFocusLossRightAfterOpeningKeepsTheList)
{
    combo->openList();
    clock += 50;
    loseFocus();
    EXPECT_TRUE(combo->isOpen());
    clock += 100;
    loseFocus();
    EXPECT_FALSE(combo->isOpen());
    combo->reopenGuardMs = 1000000;
    combo->openList();
    clock += 150;
    loseFocus();
    combo->arrowButton()->click();  // just closed: the click does not reopen
    EXPECT_FALSE(combo->isOpen());
}

TEST_F(Combo, ClearedComboAnswersNoKind)
{
    combo->clearItems();
    EXPECT_EQ(combo->currentKind(), 0);
    EXPECT_EQ(combo->currentIndex(), -1);
    combo->openList();
    EXPECT_EQ(combo->list()->height(), 0);
    combo->closeList();
    combo->addItem(QStringLiteral("Plain"));
    EXPECT_EQ(combo->findText(QStringLiteral("Plain")), 0);
    EXPECT_EQ(combo->currentKind(), 19);
}

} // namespace
