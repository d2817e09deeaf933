#include "bases/BuildGames.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "bases/BaseSorting.h"
#include "bases/DatabaseBuilder.h"
#include "board/PositionFunc.h"
#include "board/SymmetryFunctions.h"
#include "records/BoardFormFunc.h"
#include "records/GameFunc.h"
#include "records/LoadSequence.h"

namespace kessaro {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

constexpr std::uint8_t kBaseRankPro = 0x80;
constexpr std::uint8_t kBaseRankNotRated = 1;

std::uint8_t DanCode(int dan) {
  return static_cast<std::uint8_t>(118 + dan);
}

bool IsPro(std::uint8_t code) {
  return (code & kBaseRankPro) != 0;
}
int Level(std::uint8_t code) {
  return code & 0x7F;
}

std::string FirstText(const PStringSet& set) {
  return set == nullptr ? std::string() : set->GetText(0);
}

// Symmetry codes that bring each corner of the board to the upper left.
constexpr std::uint8_t kCornerCodes[4] = {0, kSymMirrorX, kSymMirrorY, kSymMirrorX | kSymMirrorY};

void ReadGame(const TSequence* root, std::size_t number, std::size_t offset, int width, int height,
              bool gameBase, bool professional, TFilePart& part) {
  std::vector<TGameEntry>& games = part.Games;
  std::vector<TCornerSeq>& corners = part.Seqs;
  TBuildSummary& summary = part.Counts;
  ++summary.Games;
  const TGame* game = root->Data != nullptr ? root->Data->Game() : nullptr;
  if (game == nullptr) {
    ++summary.GamesNotNineteen;
    return;
  }
  // Every game the reader gave goes into the game base, whatever its board.
  const auto baseIndex = static_cast<std::uint32_t>(part.BaseGames.size());
  std::array<std::string, kBuildSortIndexes> keys;
  for (std::size_t i = 0; i < kBuildSortIndexes; ++i)
    keys[i] = GameSortKey(*game, BuildSortIndexElements(i));
  if (gameBase) {
    TGameBaseItem& item = part.BaseGames.emplace_back();
    item.Game = CopyGameInfo(*game);
    std::size_t nodes = 0;
    for (const TSequence* n = root->FirstChild; n != nullptr; n = n->FirstChild) ++nodes;
    item.Moves.reserve(nodes);
    item.Game.BlackBaseRank = RankTextToBaseRank(FirstText(game->Info.BlackRank), professional);
    item.Game.WhiteBaseRank = RankTextToBaseRank(FirstText(game->Info.WhiteRank), professional);
    for (const TSequence* n = root->FirstChild; n != nullptr; n = n->FirstChild)
      item.Moves.push_back(
          static_cast<TMoveWord>((n->Point & kPointMask) | ((n->Flags & sfBlack) ? 0 : kWhiteBit)));
    item.GameInFile = static_cast<std::uint32_t>(number);
    item.Offset = static_cast<std::uint32_t>(std::min<std::size_t>(offset, 0xFFFFFFFF));
    item.SortKeys = keys;
  }
  if (game->BoardSize != 19) {
    ++summary.GamesNotNineteen;
    return;
  }
  TGameEntry entry;
  entry.BaseNumber = baseIndex;
  entry.SortKeys = std::move(keys);
  entry.BlackRank = RankTextToBaseRank(FirstText(game->Info.BlackRank), professional);
  entry.WhiteRank = RankTextToBaseRank(FirstText(game->Info.WhiteRank), professional);
  entry.Category = RankCategory(entry.BlackRank, entry.WhiteRank);
  entry.Winner = ResultWinner(FirstText(game->Info.Result));

  // The board of the game's main line, so that set-up that changes nothing (an AE on an
  // empty point, an AB on a black stone) is no set-up at all.
  TMatrix board(19 * 19, kCellEmpty);
  // A corner with set-up stones before its first move is skipped; set-up after its sequence
  // began (dead stones removed at the end, a diagram added late) ends the sequence there.
  std::array<bool, 4> skipped{}, ended{};
  // The lists grow in buffers kept by the thread from game to game; what is kept is copied
  // out at its size, so that a game costs one allocation per list instead of a dozen.
  thread_local std::array<TCornerSeq, 4> seqs;
  thread_local TVarMoves moves;
  for (TCornerSeq& s : seqs) {
    s.Moves.clear();
    s.VarIndex.clear();
    s.MoveNumber.clear();
    s.EndedBySetup = false;
  }
  moves.clear();
  auto applySetup = [&](const APositionModifier& items) {
    for (const TPositionModifierItem& item : items) {
      if (item.Value & kModifierMarkBit) continue;
      const int px = item.Point & 0xFF, py = item.Point >> 8;
      if (px >= 19 || py >= 19) continue;
      const auto value = static_cast<std::uint8_t>(item.Value & 3);
      std::uint8_t& cell = board[static_cast<std::size_t>(px + py * 19)];
      if (cell == value) continue;
      cell = value;
      for (int c = 0; c < 4; ++c) {
        int x = px, y = py;
        TransformXY(x, y, kCornerCodes[c], 19, 19);
        if (x >= width || y >= height) continue;
        const auto k = static_cast<std::size_t>(c);
        if (seqs[k].Moves.empty())
          skipped[k] = true;
        else
          ended[k] = true;
      }
    }
  };
  const auto gameIndex = static_cast<std::uint32_t>(games.size());
  for (int c = 0; c < 4; ++c) {
    seqs[static_cast<std::size_t>(c)].Game = gameIndex;
    seqs[static_cast<std::size_t>(c)].Corner = kCornerCodes[c];
  }
  applySetup(root->Setup);
  std::uint32_t nodeNumber = 0;
  for (const TSequence* n = root->FirstChild; n != nullptr; n = n->FirstChild) {
    ++nodeNumber;
    applySetup(n->Setup);
    if (IsNoMove(n->Point)) continue;
    const int px = n->Point & 0x1F, py = (n->Point >> 8) & 0x1F;
    if (px >= 19 || py >= 19) continue;
    const bool white = (n->Flags & sfBlack) == 0;
    if (moves.size() >= 0x7FFF) break;  // a game reference counts moves in 15 bits
    const auto index = static_cast<std::uint16_t>(moves.size());
    moves.push_back({MakeMove(px, py, white), 0});
    PlaceStone(board, rkWholeBoard, 19, white ? kCellWhite : kCellBlack, py, px, 19);
    for (int c = 0; c < 4; ++c) {
      const auto k = static_cast<std::size_t>(c);
      if (skipped[k] || ended[k]) continue;
      int x = px, y = py;
      TransformXY(x, y, kCornerCodes[c], 19, 19);
      if (x >= width || y >= height) continue;
      TCornerSeq& s = seqs[k];
      s.Moves.push_back(MakeMove(x, y, white));
      s.VarIndex.push_back(index);
      s.MoveNumber.push_back(
          static_cast<std::uint16_t>(std::min<std::uint32_t>(nodeNumber, 0xFFFF)));
    }
  }
  bool used = false;
  for (int c = 0; c < 4; ++c) {
    TCornerSeq& s = seqs[static_cast<std::size_t>(c)];
    if (skipped[static_cast<std::size_t>(c)]) {
      ++summary.CornersSetup;
      continue;
    }
    if (s.Moves.empty()) continue;
    if (ended[static_cast<std::size_t>(c)]) {
      s.EndedBySetup = true;
      ++summary.CornersEndedBySetup;
    }
    used = true;
    ++summary.Corners;
    corners.push_back(s);
  }
  if (!used) return;
  entry.Moves = moves;
  ++summary.GamesUsed;
  ++summary.GamesByCategory[static_cast<std::size_t>(entry.Category)];
  games.push_back(std::move(entry));
}

void ReadFile(const std::string& file, int width, int height, bool gameBase, bool professional,
              TFilePart& part) {
  TSgfReport report;
  part.File = file;
  // A node with only a comment (or only marks) is a pass, so that it does not cost the game.
  // The games are taken one by one as the reader finds them, so that no more than one game's
  // tree is held at a time.
  const TSgfGameSink sink = [&](TSequence& root, std::size_t number, std::size_t offset) {
    ReadGame(&root, number, offset, width, height, gameBase, professional, part);
  };
  if (!ReadGamesFromFile(file, EmptyNodeAsPass | RootMoveAsFirst, sink, nullptr, &report))
    ++part.Counts.FilesRejected;
  part.Counts.GamesRejected += report.Rejected.size();
  for (const std::string& line : report.Lines())
    part.Counts.ReaderNotes.push_back(file + ": " + line);
}

}  // namespace

TGame CopyGameInfo(const TGame& game) {
  TGame copy;
  InitGame(copy);
  CopyGame(game, copy);
  copy.Flags = static_cast<std::uint16_t>(copy.Flags & ~kGameHasMoves);
  copy.Moves.clear();
  return copy;
}

namespace {

// Title words of professional collections; a rank text naming one is professional 9 dan
// ("Honinbo", "Honinbo Shou", "9d, Tengen & Oza", "Kisei, Meijin, Gosei").
constexpr std::string_view kTitleWords[] = {"honinbo", "meijin", "kisei", "judan",
                                            "tengen",  "oza",    "gosei"};
// The same titles written in Japanese, Chinese or Korean (UTF-8).
constexpr std::string_view kTitleTexts[] = {
    "\xE6\x9C\xAC\xE5\x9B\xA0\xE5\x9D\x8A",  // 本因坊
    "\xE5\x90\x8D\xE4\xBA\xBA",              // 名人
    "\xE6\xA3\x8B\xE8\x81\x96",              // 棋聖
    "\xE6\xA3\x8B\xE5\x9C\xA3",              // 棋圣
    "\xE5\x8D\x81\xE6\xAE\xB5",              // 十段
    "\xE5\xA4\xA9\xE5\x85\x83",              // 天元
    "\xE7\x8E\x8B\xE5\xBA\xA7",              // 王座
    "\xE7\xA2\x81\xE8\x81\x96",              // 碁聖
};
// Professional markers of rank texts in those languages: 職業, 职业, 프로.
constexpr std::string_view kProMarks[] = {"\xE8\x81\xB7\xE6\xA5\xAD", "\xE8\x81\x8C\xE4\xB8\x9A",
                                          "\xED\x94\x84\xEB\xA1\x9C"};
// "dan" and "kyu" in UTF-8 (段, 단; 級, 级, 급) and in the legacy code pages of those
// languages (Shift_JIS, GBK, CP949), as written after the number.
constexpr std::string_view kDanUnits[] = {"\xE6\xAE\xB5", "\xEB\x8B\xA8", "\x92\x69", "\xB6\xCE",
                                          "\xB4\xDC"};
constexpr std::string_view kKyuUnits[] = {"\xE7\xB4\x9A", "\xE7\xBA\xA7", "\xEA\xB8\x89",
                                          "\x8B\x89",     "\xBC\xB6",     "\xB1\xDE"};
// Numerals 一 to 九, and 初 for the first dan.
constexpr std::string_view kNumerals[] = {"\xE4\xB8\x80", "\xE4\xBA\x8C", "\xE4\xB8\x89",
                                          "\xE5\x9B\x9B", "\xE4\xBA\x94", "\xE5\x85\xAD",
                                          "\xE4\xB8\x83", "\xE5\x85\xAB", "\xE4\xB9\x9D"};
constexpr std::string_view kFirst = "\xE5\x88\x9D";

bool NamesTitle(std::string_view t) {
  for (std::string_view title : kTitleTexts)
    if (t.find(title) != std::string_view::npos) return true;
  std::size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && !std::isalnum(static_cast<unsigned char>(t[i]))) ++i;
    std::size_t e = i;
    while (e < t.size() && std::isalnum(static_cast<unsigned char>(t[e]))) ++e;
    const std::string_view word = t.substr(i, e - i);
    for (std::string_view title : kTitleWords)
      if (word == title) return true;
    i = e;
  }
  return false;
}

bool EraseMark(std::string& t, std::string_view mark) {
  const std::size_t at = t.find(mark);
  if (at == std::string::npos) return false;
  t.erase(at, mark.size());
  return true;
}

// A rank in Japanese, Chinese or Korean: an optional professional marker, a number in digits
// or numerals (初 for one) and the unit; 0 when the text is not of that form.
std::uint8_t CjkRank(std::string t, bool professional) {
  bool pro = false;
  for (std::string_view mark : kProMarks) pro = EraseMark(t, mark) || pro;
  t = Trim(t);
  int n = 0;
  std::size_t i = 0;
  while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])) && n < 1000)
    n = n * 10 + (t[i++] - '0');
  if (i == 0) {
    std::string_view v(t);
    if (v.rfind(kFirst, 0) == 0) {
      n = 1;
      i = kFirst.size();
    }
    for (int k = 0; k < 9 && i == 0; ++k)
      if (v.rfind(kNumerals[k], 0) == 0) {
        n = k + 1;
        i = kNumerals[k].size();
      }
    if (i == 0) return 0;
  }
  std::string rest = Trim(std::string_view(t).substr(i));
  while (!rest.empty() && rest.back() == '*') rest.pop_back();
  rest = Trim(rest);
  for (std::string_view unit : kDanUnits)
    if (rest == unit && n >= 1 && n <= 9)
      return static_cast<std::uint8_t>(((pro || professional) ? kBaseRankPro : 0) | DanCode(n));
  for (std::string_view unit : kKyuUnits)
    if (rest == unit && !pro && n >= 1 && n <= 117) return static_cast<std::uint8_t>(119 - n);
  return 0;
}

}  // namespace

std::uint8_t RankTextToBaseRank(const std::string& raw, bool professional) {
  std::string t = Lower(Trim(raw));
  if (t.empty()) return 0;
  if (t == "nr" || t == "not rated" || t == "ur") return kBaseRankNotRated;
  if (t == "insei") return DanCode(7);
  if (NamesTitle(t)) return static_cast<std::uint8_t>(kBaseRankPro | DanCode(9));
  if (const std::uint8_t cjk = CjkRank(t, professional); cjk != 0) return cjk;
  const std::uint8_t amateurDan = professional ? kBaseRankPro : 0;
  std::size_t i = 0;
  bool proFirst = false;
  if (t.rfind("pro", 0) == 0) {
    proFirst = true;
    i = 3;
  }
  while (i < t.size() && t[i] == ' ') ++i;
  std::size_t digits = i;
  int n = 0;
  while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits])) && n < 1000)
    n = n * 10 + (t[digits++] - '0');
  if (digits == i) return 0;
  std::string rest = Trim(std::string_view(t).substr(digits));
  while (!rest.empty() && rest.back() == '*') rest.pop_back();
  rest = Trim(rest);
  if (proFirst) {
    if ((rest == "d" || rest == "dan" || rest.empty()) && n >= 1 && n <= 9)
      return static_cast<std::uint8_t>(kBaseRankPro | DanCode(n));
    return 0;
  }
  if (rest == "p" || rest == "pro" || rest == "dan pro" || rest == "d pro" || rest == "pd") {
    if (n >= 1 && n <= 9) return static_cast<std::uint8_t>(kBaseRankPro | DanCode(n));
    return 0;
  }
  if (rest == "d" || rest == "dan" || rest == "dan ama" || rest == "d ama" || rest == "a" ||
      rest == "ad") {
    // An explicitly amateur rank stays amateur in a professional collection.
    const bool ama = rest == "dan ama" || rest == "d ama" || rest == "a" || rest == "ad";
    if (n >= 1 && n <= 9) return static_cast<std::uint8_t>((ama ? 0 : amateurDan) | DanCode(n));
    return 0;
  }
  if (rest == "k" || rest == "kyu" || rest == "kyu ama") {
    if (n >= 1 && n <= 117) return static_cast<std::uint8_t>(119 - n);
    return 0;
  }
  return 0;
}

TStatCategory RankCategory(std::uint8_t black, std::uint8_t white) {
  if (Level(black) <= kBaseRankNotRated || Level(white) <= kBaseRankNotRated) return scUnknown;
  if (IsPro(black) && IsPro(white)) return scPro;
  if (IsPro(black) || IsPro(white)) return scProSemiPro;
  if (Level(black) < DanCode(1) || Level(white) < DanCode(1)) return scKyu;
  if (Level(black) >= DanCode(5) && Level(white) >= DanCode(5)) return scStrongAma;
  return scAmaDan;
}

int ResultWinner(const std::string& raw) {
  const std::string t = Lower(Trim(raw));
  if (t.size() >= 2 && t[1] == '+') {
    if (t[0] == 'b') return 1;
    if (t[0] == 'w') return 2;
  }
  return 0;
}

std::vector<std::string> CollectInputFiles(const std::vector<std::string>& inputs,
                                           std::vector<std::string>& missing) {
  std::vector<std::string> files;
  for (const std::string& input : inputs) {
    std::error_code ec;
    if (fs::is_directory(input, ec)) {
      fs::recursive_directory_iterator it(input, fs::directory_options::skip_permission_denied, ec),
          end;
      for (; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        const std::string ext = Lower(it->path().extension().string());
        if (ext == ".sgf" || ext == ".mgt") files.push_back(it->path().string());
      }
    } else if (fs::is_regular_file(input, ec)) {
      files.push_back(input);
    } else {
      missing.push_back(input);
    }
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  return files;
}

void ReadFilesInOrder(const std::vector<std::string>& files, int width, int height, unsigned jobs,
                      const std::function<void(TFilePart&)>& take, bool gameBase,
                      bool professional) {
  jobs = std::clamp(jobs, 1u, 256u);
  if (jobs == 1) {
    for (const std::string& file : files) {
      TFilePart part;
      ReadFile(file, width, height, gameBase, professional, part);
      take(part);
    }
    return;
  }
  const std::size_t window = 4 * std::size_t{jobs};
  std::vector<TFilePart> slots(window);  // file i waits in slot i % window
  std::vector<char> filled(window, 0);
  std::mutex mutex;
  std::condition_variable partReady, slotFree;
  std::size_t nextFile = 0, taken = 0;
  auto work = [&] {
    for (;;) {
      std::size_t i = 0;
      {
        std::unique_lock lock(mutex);
        if (nextFile >= files.size()) return;
        i = nextFile++;
        slotFree.wait(lock, [&] { return i < taken + window; });
      }
      TFilePart part;
      ReadFile(files[i], width, height, gameBase, professional, part);
      {
        std::lock_guard lock(mutex);
        slots[i % window] = std::move(part);
        filled[i % window] = 1;
      }
      partReady.notify_one();
    }
  };
  std::vector<std::thread> workers;
  for (unsigned j = 0; j < jobs; ++j) workers.emplace_back(work);
  for (std::size_t i = 0; i < files.size(); ++i) {
    TFilePart part;
    {
      std::unique_lock lock(mutex);
      partReady.wait(lock, [&] { return filled[i % window] != 0; });
      part = std::move(slots[i % window]);
      slots[i % window] = TFilePart{};
      filled[i % window] = 0;
      taken = i + 1;
    }
    slotFree.notify_all();
    take(part);
  }
  for (std::thread& t : workers) t.join();
}

}  // namespace kessaro
