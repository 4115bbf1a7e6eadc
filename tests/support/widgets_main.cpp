#include "common/window/fault_handler.h"

#include <gtest/gtest.h>

// main() of the test programs that open windows: the program's own application class, which
// behaves as a plain QApplication until a test gives it a fault handler.
int main(int argc, char** argv) {
    window::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
