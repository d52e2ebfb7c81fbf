#include <gtest/gtest.h>

#include <QApplication>

namespace station { int shellLibraryLinked(); }

TEST(StationShell, LibraryLinksAndApplicationExists)
{
    EXPECT_EQ(station::shellLibraryLinked(), 1);
    EXPECT_NE(QApplication::instance(), nullptr);
}
