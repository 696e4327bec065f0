#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

// The windows are real Qt windows drawn off screen: no display is needed,
// and every run draws them the same way.
int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
