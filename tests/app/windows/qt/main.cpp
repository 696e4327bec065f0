#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

// Real Qt windows drawn off screen: no display is needed.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
