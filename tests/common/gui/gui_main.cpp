// Test main of the tests that paint or drive widgets: one QApplication for the whole process,
// on the offscreen platform unless another is asked for, set up as the program sets itself up
// (Qt's Chinese texts, locale, font).
#include "widgets/appsetup.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
