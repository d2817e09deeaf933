#pragma once
// The game comment pane (the game's information fields and the node's comment text) and the
// options frame that chooses and orders the fields it lists.

#include <cstdint>
#include <string>
#include <vector>

#include "lists/GameInfoFields.h"
#include "records/BoardFormTypes.h"
#include "records/GameTypes.h"
#include "strings/StringsHolder.h"
#include "workspace/Pane.h"

namespace kessaro {

class TRegistryKey;

// A checksum of everything the pane shows of a game record.
std::uint32_t GameRecordCrc(const TGame& game);

struct TGameCommentLine {
  TGameInfoElement Element = GI_Empty;
  std::string Name;                  // in the interface code page
  std::string Text;                  // in the code page of Language
  TLanguage Language = kNoLanguage;  // English, or the game's language for a player name
};

// What a view of the game comment pane is told.
class TGameCommentHost : public TPaneHost {
 public:
  // Lines were refilled or emptied (not when the same record is shown again).
  virtual void LinesChanged() = 0;
  // LongComment (or its language) changed.
  virtual void CommentChanged() = 0;
};

class TGameComment : public TGameCommentPane {
 public:
  void SetHost(TGameCommentHost* host) { host_ = host; }
  // Shown or hidden by the workspace; the host shows or hides the view.
  void SetVisible(bool visible) override;
  bool Visible() const override { return visible_; }
  void SetNode(TSequence* node) override;
  void SetInfoOrder(const TGameInfoElementOrder& order) override;
  // A missing, damaged or foreign stored order keeps the current one.
  void LoadSettings(TRegistryKey& key, const std::string& name) override;
  void SaveSettings(TRegistryKey& key, const std::string& name) const override;

  TSequence* Node() const { return node_; }
  const TGameInfoElementOrder& InfoOrder() const override { return order_; }
  std::uint32_t GameCrc() const { return gameCrc_; }

  std::vector<TGameCommentLine> Lines;
  std::string LongComment;
  TLanguage Language = kNoLanguage;  // the game's: LongComment's bytes are in its code page
  std::uint8_t ListCharset = 0;      // of the game's language
  int MemoHeight = 30;
  int Rebuilds = 0;  // times the list was refilled from a record

 private:
  void Refill(const TGame& game);

  TGameCommentHost* host_ = nullptr;
  TSequence* node_ = nullptr;
  TGameInfoElementOrder order_ = DefaultInfoOrder();
  std::uint32_t gameCrc_ = 0;
  bool crcValid_ = false;
  bool visible_ = false;
};

}  // namespace kessaro
