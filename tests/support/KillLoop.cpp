/*
 * Runs a save again and again with a fault at its n-th file operation, for n = 1, 2 and on.
 * KillAtEveryFileOperation runs the save in a forked child whose hook sends SIGKILL, while
 * FailEachFileOperation runs it in this process and makes that operation fail with EIO. Each run
 * calls prepare first and check after. A loop stops at the first run the fault never reached, or
 * as soon as a test failure is recorded.
 */
#include "support/KillLoop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace kessaro::test {

int KillAtEveryFileOperation(const std::function<void()>& prepare,
                             const std::function<void(const TFaultHook&)>& save,
                             const std::function<void(int n, bool finished)>& check,
                             const std::function<bool(TFileOp)>& counted, int limit) {
  for (int n = 1; n <= limit; ++n) {
    prepare();
    const pid_t child = fork();
    if (child < 0) {
      ADD_FAILURE() << "fork failed";
      return n;
    }
    if (child == 0) {
      int count = 0;
      save([&](TFileOp op) {
        // Operations that counted rejects do not advance count, so n indexes counted operations
        // only.
        if ((!counted || counted(op)) && ++count == n) kill(getpid(), SIGKILL);
        return 0;
      });
      _exit(0);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
      ADD_FAILURE() << "waitpid failed";
      return n;
    }
    // A child ended by the signal is not counted as exited, so finished is true only when the save
    // ran out of operations before the n-th.
    const bool finished = WIFEXITED(status);
    check(n, finished);
    if (finished || testing::Test::HasFailure()) return n;
  }
  ADD_FAILURE() << "no run finished within " << limit << " kills";
  return limit;
}

void FailEachFileOperation(TFileOp op, bool forGood, const std::function<void()>& prepare,
                           const std::function<void(const TFaultHook&)>& save,
                           const std::function<void(int n, bool fired)>& check, int limit) {
  for (int n = 1; n <= limit; ++n) {
    prepare();
    int count = 0;
    bool fired = false;
    save([&](TFileOp o) {
      if (o != op) return 0;
      ++count;
      if (count == n || (forGood && count > n)) {
        fired = true;
        return EIO;
      }
      return 0;
    });
    check(n, fired);
    if (!fired || testing::Test::HasFailure()) return;
  }
  ADD_FAILURE() << "operation still failing after " << limit << " runs";
}

}  // namespace kessaro::test
