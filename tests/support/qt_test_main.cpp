// Entry point of the GUI test programs: one QApplication for all tests of a program,
// made after GoogleTest has taken its own flags.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
