# GoogleTest as tools/apple-configure sees it: the targets the test folders
# link, with nothing behind them, so that the macOS branch of the test tree
# is configured without a macOS GoogleTest.
add_library(GTest::gtest INTERFACE IMPORTED)
add_library(GTest::gtest_main INTERFACE IMPORTED)
