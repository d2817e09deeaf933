#pragma once
// Drives the two proofs of a save that must leave its files all old or all new: a forked child
// killed at each of its file operations in turn, and each operation made to fail.

#include <functional>

#include "platform/FileSystem.h"

namespace kessaro::test {

// For n = 1, 2, ...: `prepare()`, then `save(hook)` in a forked child whose hook kills it at
// its n-th counted operation (`counted(op)`, every operation when empty), then
// `check(n, finished)` in this process; ends after the first run whose child finished, or
// after `limit` runs (a failure). Returns the number of runs.
int KillAtEveryFileOperation(const std::function<void()>& prepare,
                             const std::function<void(const TFaultHook&)>& save,
                             const std::function<void(int n, bool finished)>& check,
                             const std::function<bool(TFileOp)>& counted = {}, int limit = 600);

// For n = 1, 2, ...: `prepare()`, then `save(hook)` here, with the n-th `op` (and, with
// `forGood`, every later one) failing with EIO; `check(n, fired)` looks at what the failure
// left. Ends after the first run in which no failure fired.
void FailEachFileOperation(TFileOp op, bool forGood, const std::function<void()>& prepare,
                           const std::function<void(const TFaultHook&)>& save,
                           const std::function<void(int n, bool fired)>& check, int limit = 300);

}  // namespace kessaro::test
