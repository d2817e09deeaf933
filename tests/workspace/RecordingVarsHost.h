#pragma once
// The progress window's view as the tests see it: what it shows, how often it let events run,
// and a hook for the user's action while the window waits for "OK".
#include <functional>
#include <map>
#include <string>

#include "workspace/ImportVars.h"

namespace kessaro::test {

struct TRecordingVarsHost : TImportVarsHost {
  void SetNumber(TImportVarsRow row, const std::string& text) override { numbers[row] = text; }
  void SetRowVisible(TImportVarsRow row, bool v) override { visibleRows[row] = v; }
  void SetOKEnabled(bool enabled) override { okEnabled = enabled; }
  void SetVisible(bool v) override {
    visible = v;
    if (v) ++shows;
  }
  void ProcessMessages() override { ++processed; }
  void WaitForOK() override {
    ++waits;
    if (onWait) onWait();
  }
  void QuitWait() override { ++quits; }

  std::map<TImportVarsRow, std::string> numbers;
  std::map<TImportVarsRow, bool> visibleRows;
  bool okEnabled = true, visible = false;
  int shows = 0, processed = 0, waits = 0, quits = 0;
  std::function<void()> onWait;
};

}  // namespace kessaro::test
