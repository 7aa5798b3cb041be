// The one QApplication of a widget test program: made before the first test and destroyed
// after the last one, while Qt's own globals still exist.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace uitest {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { app = std::make_unique<QApplication>(argc, argv); }
  void TearDown() override { app.reset(); }

 private:
  int argc = 1;
  char name[16] = "zelvik-ui-test";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> app;
};

// gtest owns the environment it is given.
inline ::testing::Environment* const qtApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace uitest
