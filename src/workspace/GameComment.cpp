/*
 * Fills the game comment pane from the node the workspace shows and keeps the pane's field order
 * in the options record. SetNode always takes the node's comment and language, but refills Lines
 * only when the checksum of the game record differs from that of the record last listed.
 * SetInfoOrder and LoadSettings invalidate that checksum, so the next SetNode lists the fields
 * again in the new order. When a host is set, it is told of each comment change and line change.
 */
#include "workspace/GameComment.h"

#include <algorithm>

#include "bases/NetNodeData.h"
#include "board/CheckSum.h"
#include "lists/FontList.h"
#include "platform/Registry.h"
#include "records/GameFunc.h"

namespace kessaro {

std::uint32_t GameRecordCrc(const TGame& game) {
  std::uint32_t crc = kCrc32Init;
  // Each field is added as its raw bytes, in a fixed order.
  auto add = [&crc](const auto& value) { crc = Crc32Continue(crc, &value, sizeof value); };
  add(game.GameNo);
  add(game.BoardSize);
  add(game.Handicap);
  add(game.NumberOfMoves);
  add(game.NumberOfFixedMoves);
  add(game.Charset);
  add(game.Date);
  add(game.Komi);
  add(game.BlackGameRank);
  add(game.WhiteGameRank);
  add(game.BlackBaseRank);
  add(game.WhiteBaseRank);
  for (int e = 0; e < kGameInfoElementCount; ++e) {
    const TStringSet* set = ElementSet(game, static_cast<TGameInfoElement>(e));
    // An absent set is marked by 0xFFFFFFFF, so it gives a different checksum from an empty one.
    std::uint32_t size = set ? set->Size() : 0xFFFFFFFF;
    add(size);
    if (set && size > 0) crc = Crc32Continue(crc, set->Buffer().data(), size);
  }
  for (const TSource& s : game.Info.Sources) {
    add(s.Page);
    add(s.Dia);
    if (s.Name) crc = Crc32Continue(crc, s.Name->Buffer().data(), s.Name->Size());
  }
  return crc;
}

namespace {

// For a net game node only a game already loaded counts; a node without data has no game.
const TGame* GameOf(const TSequence& node) {
  if (node.Data == nullptr) return nullptr;
  if (node.Kind == skNetGameNode) {
    const auto* data = dynamic_cast<const TNetGameNodeData*>(node.Data);
    return data ? data->LoadedGame : nullptr;
  }
  return node.Data->Game();
}

std::string WithoutBreaks(std::string text) {
  // Line breaks and tabs are dropped so that each field fits one row of the list.
  std::erase_if(text, [](char c) { return c == '\n' || c == '\r' || c == '\t'; });
  return text;
}

}  // namespace

void TGameComment::SetVisible(bool visible) {
  visible_ = visible;
  if (host_ != nullptr) host_->ShowPane(visible);
}

void TGameComment::SetNode(TSequence* node) {
  // Clearing also invalidates the checksum, so the next node with a game is always listed again.
  if (node == nullptr) {
    node_ = nullptr;
    crcValid_ = false;
    return;
  }
  // Nodes of other kinds are ignored, and the pane keeps the node it showed.
  if (node->Kind != skGameRoot && node->Kind != skPathNode && node->Kind != skGameMove &&
      node->Kind != skNetGameNode) {
    return;
  }
  node_ = node;
  LongComment = node->Comment;
  const TGame* game = GameOf(*node);
  Language = game != nullptr ? MainLanguage(*game) : kNoLanguage;
  if (host_ != nullptr) host_->CommentChanged();
  if (game == nullptr) {
    Lines.clear();
    crcValid_ = false;
    if (host_ != nullptr) host_->LinesChanged();
    return;
  }
  std::uint32_t crc = GameRecordCrc(*game);
  // The same record again, as when stepping between the moves of one game, leaves Lines and
  // Rebuilds as they were and tells the host nothing about the lines.
  if (crcValid_ && crc == gameCrc_) return;
  gameCrc_ = crc;
  crcValid_ = true;
  Refill(*game);
}

void TGameComment::Refill(const TGame& game) {
  ++Rebuilds;
  Lines.clear();
  TLanguage language = MainLanguage(game);
  ListCharset = kessaro::ListCharset(language);
  for (TGameInfoElement e : order_) {
    if (!IsListableElement(e)) continue;
    TLanguage from = kEnglish;
    // Each field is read in English; only the player names fall back to the game's language when
    // English gives nothing, and the line keeps the language its text came from.
    std::string text = ElementTextIn(game, e, kEnglish);
    if (text.empty() && (e == GI_BlackPlayer || e == GI_WhitePlayer)) {
      from = language;
      text = ElementTextIn(game, e, language);
    }
    text = WithoutBreaks(std::move(text));
    if (text.empty()) continue;
    Lines.push_back({e, GameInfoDisplayName(e), std::move(text), from});
  }
  if (host_ != nullptr) host_->LinesChanged();
}

void TGameComment::SetInfoOrder(const TGameInfoElementOrder& order) {
  order_ = order;
  crcValid_ = false;
  // Clearing node_ and setting the node again with the checksum invalid forces a refill in the new
  // order.
  TSequence* node = node_;
  node_ = nullptr;
  if (node != nullptr) SetNode(node);
}

void TGameComment::LoadSettings(TRegistryKey& key, const std::string& name) {
  auto sub = OpenKeyForRead(key, name);
  if (!sub) return;
  auto height =
      static_cast<std::int32_t>(ReadInteger(*sub, "", static_cast<std::uint32_t>(MemoHeight)));
  // The unnamed value holds the height; a zero or negative value read back gives 30.
  MemoHeight = height <= 0 ? 30 : height;
  std::uint32_t count = ReadInteger(*sub, "Count", 0);
  // Without a count, or when the second value is not 54, the current order stays; the height read
  // above is kept either way.
  if (count == 0 || ReadInteger(*sub, "Count ", 0) != 54) return;
  // The stored count is checked against the value's real size and every element's range.
  if (count > static_cast<std::uint32_t>(kGameInfoElementCount) * 4 ||
      BinarySize(*sub, "Info Order") != count * 2) {
    return;
  }
  std::vector<std::uint8_t> bytes(count * 2);
  if (ReadBinary(*sub, "Info Order", bytes.data(), 0, bytes.size()) != bytes.size()) return;
  TGameInfoElementOrder order;
  for (std::uint32_t i = 0; i < count; ++i) {
    // Each entry is two bytes, low byte first, as SaveSettings writes them; one entry out of range
    // drops the whole stored order.
    auto value = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (value >= kGameInfoElementCount) return;
    order.push_back(static_cast<TGameInfoElement>(value));
  }
  order_ = std::move(order);
  // There is no refill here: the lines follow at the next SetNode.
  crcValid_ = false;
}

void TGameComment::SaveSettings(TRegistryKey& key, const std::string& name) const {
  auto sub = OpenKeyForWrite(key, name);
  if (!sub) return;
  WriteInteger(*sub, "", static_cast<std::uint32_t>(MemoHeight));
  WriteInteger(*sub, "Count", static_cast<std::uint32_t>(order_.size()));
  WriteInteger(*sub, "Count ", 54);
  // An empty order writes a count of 0 and no bytes, which LoadSettings reads as no stored order.
  if (order_.empty()) return;
  std::vector<std::uint8_t> bytes;
  for (TGameInfoElement e : order_) {
    bytes.push_back(static_cast<std::uint8_t>(e));
    bytes.push_back(static_cast<std::uint8_t>(e >> 8));
  }
  WriteBinary(*sub, "Info Order", bytes.data(), bytes.size());
}

}  // namespace kessaro
