#pragma once
// The commands of the program and the small interface every window logic answers them by.
// The control panel asks the active window first, then the workspace, then answers its own
// commands; an action nobody answers is disabled. So a new command is a row of the action
// table (Main.h), its interface string, the one logic that answers it, and its test.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "printing/PrintOptions.h"
#include "printing/PrintTarget.h"

namespace kessaro {

class TBoardForm;
class TBoardProperties;
class TOptions;
struct TPrintOptions;

// clang-format off
// Every action of the control panel, in table order. The submenu actions (actFile ... actLanguage)
// stand for the menus that hold the other actions.
#define KESSARO_ACTIONS(X)                                                                     \
  X(actImportJoseki) X(actSaveBase) X(actPageSetup) X(actPrintPreview) X(actPrint)            \
  X(actPrintSilent) X(actSound) X(actOptions) X(actExit) X(actJoseki) X(actReadOnly)          \
  X(actCopy) X(actAddBlackStone) X(actAddWhiteStone) X(actAddBlackWhiteStone)                 \
  X(actAddWhiteBlackStone) X(actRemoveStone) X(actShadowBoard) X(actClearModifiers)           \
  X(actInvert) X(act90Degrees) X(act180Degrees) X(act270Degrees) X(actHorizontal)             \
  X(actVertical) X(actDiagonal1) X(actDiagonal7) X(actAlwaysOnTop) X(actBegin)                \
  X(actBack10Moves) X(actPriorNode) X(actBack) X(actNext) X(actNextNode) X(actNext10Moves)    \
  X(actEnd) X(actGoToMoveNumber) X(actTenuki) X(actAutoShow) X(actDuplicateBoard)             \
  X(actCreateTestBoard) X(actCreateGameBoard) X(actSwitchWindow) X(actClose) X(actCloseAll)   \
  X(actLockWindow) X(actShowLettersOnBoard) X(actShowSymmetricLetters) X(actDoMovesColoring)  \
  X(actContents) X(actAbout) X(actSaveInterfaceLanguageStrings)                               \
  X(actLoadInterfaceLanguageStrings) X(actStandardItem) X(actNavigationItem)                  \
  X(actSymmetryItem) X(actEditItem) X(actBoardOptionsItem) X(actWindowItem)                   \
  X(actStatusBarItem) X(actNewGameBoard) X(actNewTestBoard)                                   \
  X(actFile) X(actGoBase) X(actEdit) X(actView) X(actNavigate) X(actWindow) X(actHelp)        \
  X(actRotate) X(actSymmetry) X(actStones) X(actNew) X(actPreferences) X(actToolbars)         \
  X(actLanguage) X(actGamesList) X(actGamesAtPosition) X(actExportPdf) X(actDrill)            \
  X(actDrillFromHere)
// clang-format on

#define KESSARO_ACTION_VALUE(name) name,
enum class TAction : std::uint8_t { KESSARO_ACTIONS(KESSARO_ACTION_VALUE) };
#undef KESSARO_ACTION_VALUE
#define KESSARO_ACTION_COUNT(name) +1
constexpr int kActionCount = 0 KESSARO_ACTIONS(KESSARO_ACTION_COUNT);
#undef KESSARO_ACTION_COUNT

constexpr int kNoImage = -1;

constexpr int kNoReason = -1;

struct TActionState {
  bool Enabled = false;
  bool Checked = false;
  int Image = kNoImage;  // kNoImage in an answer: the row's own image
  // Why a disabled action is grey, as an interface text (a TOutputID), shown in its hint.
  int Why = kNoReason;
  friend bool operator==(const TActionState&, const TActionState&) = default;
};

inline TActionState EnabledIf(bool enabled, bool checked = false) {
  return {enabled, checked, kNoImage};
}
// Enabled, or grey for the reason `why` (a TOutputID).
inline TActionState EnabledOr(bool enabled, int why) {
  return {enabled, false, kNoImage, enabled ? kNoReason : why};
}

// The answers for every action, by action; none where nobody answered.
using TActionAnswers = std::array<std::optional<TActionState>, kActionCount>;
inline std::optional<TActionState>& Answer(TActionAnswers& answers, TAction action) {
  return answers[static_cast<std::size_t>(action)];
}

// The symmetry code a rotation or mirror action applies (the board's codes 1..7), 0 for the
// other actions.
constexpr int SymmetryCodeOf(TAction action) {
  switch (action) {
    case TAction::act90Degrees:
      return 3;
    case TAction::act180Degrees:
      return 6;
    case TAction::act270Degrees:
      return 5;
    case TAction::actHorizontal:
      return 4;
    case TAction::actVertical:
      return 2;
    case TAction::actDiagonal1:
      return 1;
    case TAction::actDiagonal7:
      return 7;
    default:
      return 0;
  }
}

// What the print preview shows: the workspace's print options (the preview keeps its zoom in
// them and its page setup edits them), how the pages of the window previewed are made into a
// target, and the workspace's print action for its Print button. Valid while the preview runs.
struct TPrintPreviewJob {
  TPrintOptions* Options = nullptr;
  // Computes the layout of `options` for `target` and prints the window's diagrams into it as
  // one job; false when the output failed.
  std::function<bool(TPrintOptions& options, TPrintTarget& target)> MakePages;
  std::function<void()> Print;
};

// What a command may ask of the screen while it runs: its dialogs and the clipboard.
class TCommandUi {
 public:
  virtual ~TCommandUi() = default;
  // The auto show delay dialog with the current interval; the chosen interval, or none on
  // Cancel.
  virtual std::optional<unsigned> AskAutoShowInterval(unsigned currentMs) = 0;
  // The go to move number dialog; the chosen number, or none on Cancel.
  virtual std::optional<int> AskMoveNumber(int maximum, int current) = 0;
  // The board drawn with the appearance, as a picture on the clipboard.
  virtual void CopyBoardPicture(TBoardForm& form, TBoardProperties& appearance) = 0;
  virtual void CopyText(const std::string& text) = 0;
  // The options dialog over its logic, shown modally; true for OK.
  virtual bool RunOptions(TOptions& /*dialog*/) { return false; }
  // The page setup dialog over a copy of `options`, shown modally; on OK the options are
  // replaced by the edited copy and true is returned.
  virtual bool RunPageSetup(TPrintOptions& /*options*/) { return false; }
  // The printer as a print target: the one chosen in the system's printer dialog when
  // `dialog`, else the default printer; none on Cancel.
  virtual std::unique_ptr<TPrintTarget> AskPrinter(bool /*dialog*/) { return nullptr; }
  // A save dialog for a PDF file: a target writing the chosen file, none on Cancel.
  virtual std::unique_ptr<TPrintTarget> AskPdfFile() { return nullptr; }
  // The print preview, shown modally until the user closes it.
  virtual void RunPrintPreview(TPrintPreviewJob& /*job*/) {}
};

// Answers every dialog with Cancel and copies nothing: for commands run without a screen.
class TNullCommandUi : public TCommandUi {
 public:
  std::optional<unsigned> AskAutoShowInterval(unsigned) override { return std::nullopt; }
  std::optional<int> AskMoveNumber(int, int) override { return std::nullopt; }
  void CopyBoardPicture(TBoardForm&, TBoardProperties&) override {}
  void CopyText(const std::string&) override {}
};

// A window logic, the workspace or the panel: the commands it answers.
class TCommandTarget {
 public:
  virtual ~TCommandTarget() = default;
  // Writes the state of every action this target answers, leaving the others as they are.
  // All at once: the panel asks after every command and step, for every row of the table.
  virtual void AnswerStates(TActionAnswers& answers) const = 0;
  // Runs an action this target answers and returns true; false leaves it to others.
  virtual bool Execute(TAction action, TCommandUi& ui) = 0;

  // The state of one action; none when this target leaves it to others.
  std::optional<TActionState> State(TAction action) const {
    TActionAnswers answers{};
    AnswerStates(answers);
    return Answer(answers, action);
  }

 protected:
  // For a target that answers action by action: `stateOf` for every action.
  template <class F>
  static void AnswerEach(TActionAnswers& answers, F&& stateOf) {
    for (int i = 0; i < kActionCount; ++i)
      if (auto state = stateOf(static_cast<TAction>(i)))
        answers[static_cast<std::size_t>(i)] = state;
  }
};

}  // namespace kessaro
