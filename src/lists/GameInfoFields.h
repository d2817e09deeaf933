#pragma once
// The game information fields a window lists, and the frame that chooses and orders them: the
// game comment pane, the games list columns and the printed game information use it.

#include <string>
#include <vector>

#include "records/GameTypes.h"
#include "strings/StringsHolder.h"

namespace kessaro {

// Elements with a display name: the ones a game comment pane can list.
bool IsListableElement(TGameInfoElement element);
// The 23 fields listed by default.
const TGameInfoElementOrder& DefaultInfoOrder();
// A field's name as the interface shows it: the language file's translation (bytes in the
// interface code page) when there is one, else the English name.
std::string GameInfoDisplayName(TGameInfoElement element);

// Two lists of fields: Src the hidden ones (in field order), Dst the shown ones in their order.
class TGameCommentOptionsFrame {
 public:
  struct Line {
    TGameInfoElement Element;
    bool Selected = false;
  };

  void SetOrder(const TGameInfoElementOrder& order);
  // The shown fields; the default order when none is shown.
  TGameInfoElementOrder GetOrder() const;

  void MoveRight();     // ">"
  void MoveLeft();      // "<"
  void MoveAllRight();  // ">>"
  void MoveAllLeft();   // "<<"
  void MoveUp();
  void MoveDown();
  bool RightEnabled() const { return !Src.empty(); }
  bool LeftEnabled() const { return !Dst.empty(); }

  std::vector<Line> Src, Dst;
  // What GetOrder gives when no field is shown, and ">>" shows on an empty list.
  TGameInfoElementOrder DefaultOrder = DefaultInfoOrder();

  // The labels and buttons of a view of the frame.
  static const std::vector<TDesignText>& DesignTexts();

 private:
  static void Move(std::vector<Line>& from, std::vector<Line>& to);
};

}  // namespace kessaro
