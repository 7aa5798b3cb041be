// The one QApplication of every window test program, linked into each of them: made before the
// first test and destroyed after the last one, inside RUN_ALL_TESTS.
//
// Not a function-level static: that one is destroyed by exit(), after Qt's own globals that
// were first used after it was made (the input device registry, for one) are already gone,
// and its destructor crashes on them. Listing the tests (as test discovery does) makes no
// application at all, since gtest sets environments up only to run tests.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

namespace {

class TestApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    // Window tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    application = std::make_unique<QApplication>(argc, argv);
    // The window keeps its work in the settings: tests keep theirs in a folder of their own.
    QCoreApplication::setOrganizationName(QStringLiteral("zelvik-tests"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsFolder.path());
  }
  void TearDown() override { application.reset(); }

 private:
  // QApplication keeps a reference to argc: it lives as long as the application.
  int argc = 1;
  char name[16] = "zelvik-ui-test";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QApplication> application;
  QTemporaryDir settingsFolder;
};

// Every test starts without the work of an earlier one.
class FreshSettings : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    if (QCoreApplication::instance()) QSettings().clear();
  }
};

// gtest owns the environment it is given.
[[maybe_unused]] ::testing::Environment* const testApplication =
    ::testing::AddGlobalTestEnvironment(new TestApplication);

// gtest owns its listeners too.
[[maybe_unused]] const bool freshSettings = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSettings);
  return true;
}();

}  // namespace
