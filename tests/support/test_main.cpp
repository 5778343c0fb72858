#include <QCoreApplication>

#include <gtest/gtest.h>

// The link delivers its events through the Qt event loop, so every test binary
// runs with an application object.
int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
