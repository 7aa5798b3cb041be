// The one QApplication of every window test program, linked into each of them: made before the
// first test and destroyed after the last one, inside RUN_ALL_TESTS.
//
// Not a function-level static: that one is destroyed by exit(), after Qt's own globals that
// were first used after it was made (the input device registry, for one) are already gone,
// and its destructor crashes on them. Listing the tests (as test discovery does) makes no
// application at all, since gtest sets environments up only to run tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class TestApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // Window tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QApplication>(argc, argv);
  }
  void TearDown() override { application.reset(); }

 private:
  // QApplication keeps a reference to argc: it lives as long as the application.
  int argc = 1;
  char name[16] = "zelvik-ui-test";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
};

// gtest owns the environment it is given.
[[maybe_unused]] ::testing::Environment* const testApplication =
    ::testing::AddGlobalTestEnvironment(new TestApplication);

}  // namespace
