// The progress window's logic with a recording view: the counters, "OK" disabled while the
// import runs, the wait for a press, and a press left from an earlier import.
#include "workspace/ImportVars.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "workspace/RecordingVarsHost.h"

namespace kessaro {
namespace {

using test::TRecordingVarsHost;

TEST(ImportVarsProgress, ShowsTheCountersAndWaitsForOKAfterTheImport) {
  TRecordingVarsHost host;
  TImportVarsProgress window(host);
  window.btnOKClick();  // left from an earlier import
  window.Begin();
  EXPECT_TRUE(host.visible);
  EXPECT_FALSE(host.okEnabled);
  EXPECT_EQ(host.numbers[ivVarsLoaded], "0");
  EXPECT_EQ(host.numbers[ivCommentsAdded], "0");
  EXPECT_FALSE(host.visibleRows[ivVarsSkipped]);
  EXPECT_GE(host.processed, 1);
  host.quits = 0;

  window.btnOKClick();  // the button is disabled while the import runs
  window.ShowCounters({12, 3, 7, 2, 0});
  EXPECT_EQ(host.numbers[ivVarsLoaded], "12");
  EXPECT_EQ(host.numbers[ivVarsAdded], "3");
  EXPECT_EQ(host.numbers[ivMovesAdded], "7");
  EXPECT_EQ(host.numbers[ivCommentsAdded], "2");
  EXPECT_FALSE(host.visibleRows[ivVarsSkipped]);

  // The user presses "OK" on the third turn of the event loop.
  host.onWait = [&] {
    EXPECT_TRUE(host.okEnabled);
    EXPECT_TRUE(host.visible);
    if (host.waits == 3) window.btnOKClick();
  };
  window.Finish({20, 3, 7, 2, 4});
  EXPECT_EQ(host.waits, 3) << "neither press made before the end closed the window";
  EXPECT_EQ(host.quits, 1);
  EXPECT_FALSE(host.visible);
  EXPECT_EQ(host.numbers[ivVarsLoaded], "20");
  EXPECT_EQ(host.numbers[ivVarsSkipped], "4");
  EXPECT_TRUE(host.visibleRows[ivVarsSkipped]);
  EXPECT_FALSE(window.TakeOK()) << "the press was taken";
}

TEST(ImportVarsProgress, APressAfterTheWindowClosedIsDiscardedByTheNextImport) {
  TRecordingVarsHost host;
  TImportVarsProgress window(host);
  host.onWait = [&] { window.btnOKClick(); };
  window.Begin();
  window.Finish({});
  window.btnOKClick();  // a late press, while the window is hidden
  host.waits = 0;
  host.onWait = [&] {
    if (host.waits == 2) window.btnOKClick();
  };
  window.Begin();
  window.Finish({});
  EXPECT_EQ(host.waits, 2);
}

TEST(ImportVarsProgress, ClosingTheWindowIsRefusedDuringTheImportAndIsOKAfterIt) {
  TRecordingVarsHost host;
  TImportVarsProgress window(host);
  window.Begin();
  EXPECT_FALSE(window.CloseQuery());
  EXPECT_FALSE(window.TakeOK()) << "a refused close is no press";
  host.onWait = [&] { EXPECT_TRUE(window.CloseQuery()); };
  window.Finish({1, 0, 0, 0, 0});
  EXPECT_EQ(host.waits, 1);
  EXPECT_FALSE(host.visible);
}

TEST(ImportVarsProgress, EveryRowHasItsLabelAndEveryTextIsGiven) {
  std::map<TControlID, std::string> texts;
  for (const TDesignText& t : TImportVarsProgress::DesignTexts()) texts[t.Id] = t.Text;
  EXPECT_EQ(texts[frmImportVars], "Vars Loading....");
  EXPECT_EQ(texts[btnOK], "OK");
  const std::map<TImportVarsRow, std::string> labels = {
      {ivVarsLoaded, "Vars Loaded:"},   {ivVarsAdded, "Vars Added:"},
      {ivMovesAdded, "Moves Added:"},   {ivCommentsAdded, "Comments Added:"},
      {ivVarsSkipped, "Vars Skipped:"},
  };
  for (const auto& [row, text] : labels)
    EXPECT_EQ(texts[TImportVarsProgress::RowLabel(row)], text) << row;
}

}  // namespace
}  // namespace kessaro
