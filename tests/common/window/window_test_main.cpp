/*
 * Builds window::GuardedApplication before Google Test reads its arguments, then runs every
 * registered test.
 */
#include "common/window/fault_handler.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    window::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
