#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The gateway lives on an event loop: timers, pipe notifiers and the test server all need one.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ovreta-wa-tests"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
