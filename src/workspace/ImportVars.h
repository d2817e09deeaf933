#pragma once
// The logic of the variation import's progress window ("Vars Loading...."): the running
// counters of the joseki import and the "OK" button the user presses to dismiss the window
// once the import has finished. The window is made once and reused for every import, so a
// press left from an earlier import is discarded when the next one begins.
#include <cstddef>
#include <string>
#include <vector>

#include "strings/StringsHolder.h"
#include "workspace/JosekiImport.h"

namespace kessaro {

// The number labels, top to bottom. The skipped row is shown only when its number is not 0.
enum TImportVarsRow : std::uint8_t {
  ivVarsLoaded,
  ivVarsAdded,
  ivMovesAdded,
  ivCommentsAdded,
  ivVarsSkipped,
  kImportVarsRowCount,
};

// What the logic needs of its view.
class TImportVarsHost {
 public:
  virtual ~TImportVarsHost() = default;
  virtual void SetNumber(TImportVarsRow row, const std::string& text) = 0;
  virtual void SetRowVisible(TImportVarsRow row, bool visible) = 0;
  virtual void SetOKEnabled(bool enabled) = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void ProcessMessages() = 0;
  // Runs the event loop until QuitWait is called (a press of "OK" calls it).
  virtual void WaitForOK() = 0;
  virtual void QuitWait() = 0;
};

class TImportVarsProgress : public TImportProgressHost {
 public:
  explicit TImportVarsProgress(TImportVarsHost& host) : host_(host) {}

  // Before an import: an earlier press discarded, "OK" disabled, the counters 0, shown.
  void Begin();
  // After it: the final counters, "OK" enabled, and back only once the user has pressed it;
  // then hidden.
  void Finish(const TImportCounters& counters);
  // Hidden again at once (a file that could not be read or holds no game).
  void Cancel();

  void ShowCounters(const TImportCounters& counters) override;
  void ProcessMessages() override { host_.ProcessMessages(); }

  void SetVarsLoaded(std::size_t n) { SetRow(ivVarsLoaded, n); }
  void SetVarsAdded(std::size_t n) { SetRow(ivVarsAdded, n); }
  void SetMovesAdded(std::size_t n) { SetRow(ivMovesAdded, n); }
  void SetCommentsAdded(std::size_t n) { SetRow(ivCommentsAdded, n); }
  void SetVarsSkipped(std::size_t n);

  // The view's "OK" handler; a press while the button is disabled does nothing.
  void btnOKClick();
  // The user closes the window: once the import has finished that dismisses it as "OK" does;
  // while the import runs the window stays. Whether it may close.
  bool CloseQuery();
  // Whether "OK" was pressed, clearing it.
  bool TakeOK();
  bool OKEnabled() const { return okEnabled_; }

  // The window's caption, the labels and the button, for the interface strings.
  static const std::vector<TDesignText>& DesignTexts();
  // The label of each row.
  static TControlID RowLabel(TImportVarsRow row);

 private:
  void SetRow(TImportVarsRow row, std::size_t n) { host_.SetNumber(row, std::to_string(n)); }

  TImportVarsHost& host_;
  bool OKPressed = false;
  bool okEnabled_ = true;
};

}  // namespace kessaro
