// One instance per user: a second process finds the first, asks it to come to the front and
// ends at once.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/qt/SingleInstance.h"
#include "support/ByteFixtures.h"

namespace kessaro::test {
namespace {

constexpr const char* kChildVariable = "KESSARO_SINGLE_INSTANCE_CHILD";

// Run only inside the child process: claims the instance named by the parent and exits with
// 0 when it was refused (a second instance), 1 when it became the first.
TEST(SingleInstanceChild, DISABLED_Claim) {
  const char* named = std::getenv(kChildVariable);
  if (named == nullptr) GTEST_SKIP() << "runs only as the child of SingleInstance";
  const std::string text = named;
  const auto bar = text.find('|');
  int code = 0;
  {
    // Ended before the exit, so a claimed instance's socket goes with it.
    TSingleInstance instance(text.substr(0, bar), text.substr(bar + 1));
    code = instance.Claim() ? 1 : 0;
  }
  // The exit below skips the test main's removal of the child's own home.
  std::error_code ec;
  std::filesystem::remove_all(std::getenv("KESSARO_HOME"), ec);
  std::_Exit(code);
}

int RunChild(const std::string& name, const std::string& folder, qint64& elapsedMs) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kChildVariable, QString::fromStdString(name + "|" + folder));
  child.setProcessEnvironment(env);
  QElapsedTimer timer;
  timer.start();
  child.start(
      QCoreApplication::applicationFilePath(),
      {"--gtest_filter=SingleInstanceChild.DISABLED_Claim", "--gtest_also_run_disabled_tests"});
  // The first instance answers on this thread's event loop while the child runs.
  while (child.state() != QProcess::NotRunning && timer.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    child.waitForFinished(10);
  }
  elapsedMs = timer.elapsed();
  return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

TEST(SingleInstance, SecondStartRaisesTheFirstAndEnds) {
  const std::string folder = TempPath("single-instance");
  const std::string name = "kessaro-test-" + std::to_string(QCoreApplication::applicationPid());
  int raised = 0;
  qint64 elapsed = 0;
  {
    TSingleInstance first(name, folder);
    first.OnRaise = [&] { ++raised; };
    ASSERT_TRUE(first.Claim());
    EXPECT_EQ(RunChild(name, folder, elapsed), 0) << "the second start is refused";
    for (int i = 0; i < 50 && raised == 0; ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(raised, 1);
  }
  // Once the first has ended, a new start becomes the first.
  EXPECT_EQ(RunChild(name, folder, elapsed), 1);
}

}  // namespace
}  // namespace kessaro::test
