// kessaro-gen-games --count N [--seed S] [--per-file K] [--from DIR] --out DIR
// Makes N different 19x19 games for benchmarks from a folder of real games (.sgf/.mgt): each
// game is a source game's main line under a random board symmetry and colour swap, deviating
// after a random early move into a nearby legal move and a few random legal moves, then going on
// with the source's remaining moves where they are still legal. Players, ranks, events, dates and
// results are random. The output depends only on the seed, the count, the number of games per
// file and the source folder. Files are named g000000.sgf, g000001.sgf, ...

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSize = 19;
constexpr int kStride = kSize + 2;
constexpr int kPass = -1;

struct SourceGame {
  std::vector<int> Moves;  // x + y * kSize, or kPass
};

// splitmix64: small, fast and good enough for picking games and moves.
struct Rng {
  std::uint64_t State;
  std::uint64_t Next() {
    std::uint64_t z = (State += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned Below(unsigned n) { return n == 0 ? 0 : static_cast<unsigned>(Next() % n); }
  bool Chance(unsigned percent) { return Below(100) < percent; }
};

// The main line of the first game in an SGF text: every node before the first ')' (later
// variations are siblings of the main line's branches). Nothing if the board is not 19x19 or
// the game has set-up stones.
bool ReadMainLine(const std::string& text, SourceGame& game) {
  std::size_t i = text.find('(');
  if (i == std::string::npos) return false;
  std::string ident;
  for (++i; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ')') break;
    if (c >= 'A' && c <= 'Z') {
      ident += c;
      continue;
    }
    if (c != '[') {
      if (c == ';' || c == '(') ident.clear();
      continue;
    }
    std::string value;
    for (++i; i < text.size() && text[i] != ']'; ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) ++i;
      value += text[i];
    }
    if (ident == "SZ" && value != "19") return false;
    if (ident == "AB" || ident == "AW") return false;
    if (ident == "B" || ident == "W") {
      if (value.size() == 2 && value[0] >= 'a' && value[0] < 'a' + kSize && value[1] >= 'a' &&
          value[1] < 'a' + kSize)
        game.Moves.push_back((value[0] - 'a') + (value[1] - 'a') * kSize);
      else
        game.Moves.push_back(kPass);
    }
    // Several values of one property keep its name; a new name starts with a letter.
  }
  return game.Moves.size() >= 20;
}

int Transform(int point, unsigned symmetry) {
  if (point == kPass) return kPass;
  int x = point % kSize, y = point / kSize;
  if (symmetry & 1) x = kSize - 1 - x;
  if (symmetry & 2) y = kSize - 1 - y;
  if (symmetry & 4) std::swap(x, y);
  return x + y * kSize;
}

// A board with the rules random moves need: captures, no suicide, simple ko.
class Board {
 public:
  Board() { Clear(); }
  void Clear() {
    cells_.fill(3);  // off board
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) cells_[Index(x + y * kSize)] = 0;
    ko_ = -1;
  }
  static int Index(int point) { return (point % kSize + 1) + (point / kSize + 1) * kStride; }
  bool Empty(int point) const { return cells_[Index(point)] == 0; }

  // Plays `colour` (1 or 2) at `point` when legal; false leaves the board as it was.
  bool Play(int point, int colour) {
    if (point == kPass) {
      ko_ = -1;
      return true;
    }
    const int at = Index(point);
    if (cells_[at] != 0 || at == ko_) return false;
    cells_[at] = static_cast<std::uint8_t>(colour);
    const int other = 3 - colour;
    int captured = 0, capturedAt = -1;
    for (int d : kDirs) {
      const int n = at + d;
      if (cells_[n] == other && !HasLiberty(n)) {
        captured += RemoveGroup(n);
        capturedAt = n;
      }
    }
    if (captured == 0 && !HasLiberty(at)) {
      cells_[at] = 0;
      return false;
    }
    ko_ = -1;
    if (captured == 1) {
      int libs = 0, friends = 0;
      for (int d : kDirs) {
        libs += cells_[at + d] == 0;
        friends += cells_[at + d] == colour;
      }
      if (libs == 1 && friends == 0) ko_ = capturedAt;
    }
    return true;
  }

 private:
  static constexpr std::array<int, 4> kDirs{1, -1, kStride, -kStride};

  bool HasLiberty(int start) {
    ++stamp_;
    const std::uint8_t colour = cells_[start];
    stack_.clear();
    stack_.push_back(start);
    seen_[start] = stamp_;
    while (!stack_.empty()) {
      const int p = stack_.back();
      stack_.pop_back();
      for (int d : kDirs) {
        const int n = p + d;
        if (cells_[n] == 0) return true;
        if (cells_[n] == colour && seen_[n] != stamp_) {
          seen_[n] = stamp_;
          stack_.push_back(n);
        }
      }
    }
    return false;
  }
  int RemoveGroup(int start) {
    const std::uint8_t colour = cells_[start];
    int removed = 0;
    stack_.clear();
    stack_.push_back(start);
    cells_[start] = 0;
    while (!stack_.empty()) {
      const int p = stack_.back();
      stack_.pop_back();
      ++removed;
      for (int d : kDirs) {
        if (cells_[p + d] == colour) {
          cells_[p + d] = 0;
          stack_.push_back(p + d);
        }
      }
    }
    return removed;
  }

  std::array<std::uint8_t, kStride * kStride> cells_{};
  std::array<std::uint32_t, kStride * kStride> seen_{};
  std::uint32_t stamp_ = 0;
  std::vector<int> stack_;
  int ko_ = -1;
};

const char* const kSyllables[] = {
    "ka",  "shi", "ta",   "ro", "mi", "ne", "ha", "ku", "so",  "yo",  "ji", "min", "sung", "ho",
    "lee", "wei", "chen", "an", "bo", "ri", "ze", "fu", "gen", "tai", "ma", "do",  "ki",   "su"};
const char* const kEvents[] = {"Meijin", "Honinbo", "Kisei",  "Oza", "Judan",        "Tengen",
                               "Gosei",  "Open",    "League", "Cup", "Championship", "Friendly"};

std::string Word(Rng& rng, unsigned minSyl, unsigned maxSyl) {
  std::string s;
  const unsigned n = minSyl + rng.Below(maxSyl - minSyl + 1);
  for (unsigned i = 0; i < n; ++i) s += kSyllables[rng.Below(std::size(kSyllables))];
  s[0] = static_cast<char>(s[0] - 'a' + 'A');
  return s;
}

std::string Rank(Rng& rng) {
  switch (rng.Below(4)) {
    case 0:
      return std::to_string(1 + rng.Below(9)) + "p";
    case 1:
      return std::to_string(1 + rng.Below(9)) + " dan";
    case 2:
      return std::to_string(1 + rng.Below(7)) + "d";
    default:
      return std::to_string(1 + rng.Below(20)) + "k";
  }
}

std::string Point(int p) {
  if (p == kPass) return "";
  return {static_cast<char>('a' + p % kSize), static_cast<char>('a' + p / kSize)};
}

// A point near `p` (within 3 lines each way), or anywhere when `p` is a pass.
int Near(Rng& rng, int p) {
  if (p == kPass) return static_cast<int>(rng.Below(kSize * kSize));
  const int x = std::clamp(p % kSize + static_cast<int>(rng.Below(7)) - 3, 0, kSize - 1);
  const int y = std::clamp(p / kSize + static_cast<int>(rng.Below(7)) - 3, 0, kSize - 1);
  return x + y * kSize;
}

void MakeGame(const std::vector<SourceGame>& sources, Rng& rng, Board& board, std::string& out) {
  const SourceGame& src = sources[rng.Below(static_cast<unsigned>(sources.size()))];
  const unsigned symmetry = rng.Below(8);
  const bool swapColours = rng.Chance(25);
  const std::size_t length = src.Moves.size();
  // The deviation comes after one of the first 40 moves (at least after the first).
  const std::size_t deviateAt =
      1 + rng.Below(static_cast<unsigned>(std::min<std::size_t>(40, length - 1)));
  board.Clear();
  std::vector<int> moves;
  moves.reserve(length + 8);
  int colour = swapColours ? 2 : 1;
  auto play = [&](int p) {
    if (!board.Play(p, colour)) return false;
    moves.push_back(p);
    colour = 3 - colour;
    return true;
  };
  std::size_t i = 0;
  for (; i < deviateAt; ++i) play(Transform(src.Moves[i], symmetry));
  // A legal local alternative to the source's next move, then a few random legal moves.
  const int original = Transform(src.Moves[i], symmetry);
  for (int tries = 0; tries < 50; ++tries) {
    const int p = Near(rng, original);
    if (p != original && play(p)) break;
  }
  const unsigned extra = rng.Below(7);
  for (unsigned e = 0; e < extra; ++e) {
    const int last = moves.empty() ? kPass : moves.back();
    for (int tries = 0; tries < 50; ++tries)
      if (play(rng.Chance(70) ? Near(rng, last) : static_cast<int>(rng.Below(kSize * kSize))))
        break;
  }
  // The source's remaining moves that are still legal, with the colours alternating.
  for (++i; i < length; ++i) {
    const int p = Transform(src.Moves[i], symmetry);
    if (p != kPass && !board.Empty(p)) continue;
    play(p);
  }

  const std::string black = Word(rng, 1, 2) + " " + Word(rng, 1, 3);
  const std::string white = Word(rng, 1, 2) + " " + Word(rng, 1, 3);
  const unsigned year = 1900 + rng.Below(126), month = 1 + rng.Below(12), day = 1 + rng.Below(28);
  char date[16];
  std::snprintf(date, sizeof date, "%04u-%02u-%02u", year, month, day);
  std::string result;
  switch (rng.Below(5)) {
    case 0:
      result = "B+R";
      break;
    case 1:
      result = "W+R";
      break;
    case 2:
      result = "B+" + std::to_string(rng.Below(30)) + ".5";
      break;
    case 3:
      result = "W+" + std::to_string(rng.Below(30)) + ".5";
      break;
    default:
      result = "?";
      break;
  }
  const std::string event =
      std::string(kEvents[rng.Below(std::size(kEvents))]) + " " + std::to_string(1 + rng.Below(60));
  out += "(;GM[1]FF[4]SZ[19]KM[6.5]PB[" + black + "]BR[" + Rank(rng) + "]PW[" + white + "]WR[" +
         Rank(rng) + "]EV[" + event + "]DT[" + date + "]RE[" + result + "]\n";
  int c = swapColours ? 2 : 1;
  for (std::size_t m = 0; m < moves.size(); ++m) {
    out += c == 1 ? ";B[" : ";W[";
    out += Point(moves[m]);
    out += ']';
    if (m % 12 == 11) out += '\n';
    c = 3 - c;
  }
  out += ")\n";
}

int Usage() {
  std::cerr
      << "usage: kessaro-gen-games --count N [--seed S] [--per-file K] [--from DIR] --out DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long count = 0, seed = 1, perFile = 1000;
  std::string from = fs::exists("/usr/share/goban") ? "/usr/share/goban" : "data/sample/games";
  std::string out;
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    if (a + 1 >= argc) return Usage();
    const char* value = argv[++a];
    char* end = nullptr;
    if (arg == "--count")
      count = std::strtoull(value, &end, 10);
    else if (arg == "--seed")
      seed = std::strtoull(value, &end, 10);
    else if (arg == "--per-file")
      perFile = std::strtoull(value, &end, 10);
    else if (arg == "--from")
      from = value;
    else if (arg == "--out")
      out = value;
    else
      return Usage();
    if (end != nullptr && *end != '\0') return Usage();
  }
  if (count == 0 || perFile == 0 || out.empty()) return Usage();

  std::vector<fs::path> paths;
  for (const auto& e : fs::directory_iterator(from)) {
    const std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".sgf" || ext == ".mgt")) paths.push_back(e.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<SourceGame> sources;
  for (const fs::path& p : paths) {
    std::ifstream in(p, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A collection file holds several games: read each top-level game.
    int depth = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
      const char c = text[at];
      if (c == '[') {  // skip a value, with its escapes
        while (++at < text.size() && text[at] != ']')
          if (text[at] == '\\') ++at;
      } else if (c == '(') {
        SourceGame g;
        if (depth++ == 0 && ReadMainLine(text.substr(at), g)) sources.push_back(std::move(g));
      } else if (c == ')' && depth > 0) {
        --depth;
      }
    }
  }
  if (sources.empty()) {
    std::cerr << "kessaro-gen-games: no 19x19 games in " << from << "\n";
    return 1;
  }
  fs::create_directories(out);
  Board board;
  std::string text;
  for (unsigned long long first = 0, file = 0; first < count; first += perFile, ++file) {
    text.clear();
    const unsigned long long last = std::min(count, first + perFile);
    for (unsigned long long g = first; g < last; ++g) {
      Rng rng{seed * 0x100000001B3ull ^ (g * 0x9E3779B97F4A7C15ull)};
      MakeGame(sources, rng, board, text);
    }
    char name[32];
    std::snprintf(name, sizeof name, "g%06llu.sgf", file);
    std::ofstream o(fs::path(out) / name, std::ios::binary);
    o << text;
    if (!o) {
      std::cerr << "kessaro-gen-games: cannot write " << (fs::path(out) / name).string() << "\n";
      return 1;
    }
  }
  std::cerr << "kessaro-gen-games: " << count << " games from " << sources.size()
            << " source games into " << out << "\n";
  return 0;
}
