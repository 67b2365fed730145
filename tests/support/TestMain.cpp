/*
 * Makes the environment private before Google Test starts, then runs all tests.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testsupport::IsolateHome();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
