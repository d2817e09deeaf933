#pragma once
// The SGF reader: a lenient scanner over the bytes of a file that finds every game, builds one
// move tree per game, skips a game it cannot read and logs what it did not understand.
// Property values keep the file's bytes unless the game names a character set that is not a
// Windows charset (see LoadGamesFromBytes).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/BoardFormTypes.h"

namespace kessaro {

class TLoger;

// Reader options (a set).
constexpr int IgnoreGameInfo = 1;   // root properties are recognised and skipped, CA kept
constexpr int IgnoreComments = 4;   // C is skipped in the root and the nodes
constexpr int EmptyNodeAsPass = 8;  // a moveless node becomes a pass instead of failing the game
// A move in the root node (which many files hold) becomes the game's first move, in a node
// of its own below the root, instead of failing the game; the report says so.
constexpr int RootMoveAsFirst = 16;
// With IgnoreGameInfo, the root's set-up stones are still read (the position the moves start
// from is no game information).
constexpr int RootSetupKept = 32;

// Variations nested deeper than this fail their game (the tree is walked without recursion,
// but a bound keeps a hostile file from building absurd trees).
constexpr int kMaxVariationDepth = 10000;

// Where the reader's log lines go: the text, and whether it follows a time stamp.
using TSgfLog = std::function<void(const std::string& text, bool withTime)>;

// What a read dropped or changed, game by game, so that nothing vanishes without a word.
// Games are numbered from 1 in the order their '(' appears in the file.
struct TSgfReportEntry {
  std::size_t Game = 0;
  std::size_t Offset = 0;  // of the game's '('
  std::string Reason;
};
struct TSgfReport {
  std::vector<TSgfReportEntry> Rejected;  // games dropped whole
  std::vector<TSgfReportEntry> Changed;   // games kept with a loss: a cut comment, a cut file
  // Why a file gave no game at all, when the reader can tell, or that it was cut while read.
  std::string FileNote;
  // The file note, then one line per entry: "game N (byte B) rejected: REASON" or
  // "game N (byte B): REASON".
  std::vector<std::string> Lines() const;
};

// The reader's log: its file name in a home, and the size it is kept within (the full log is
// kept beside it as "GameLoad.log.1").
inline constexpr char kGameLoadLog[] = "GameLoad.log";
constexpr std::uint64_t kGameLoadLogBytes = 1 << 20;

// Root comments (GC and C together) are cut to this many bytes, at a character boundary.
constexpr std::size_t kMaxRootComment = 65535;

// Reads every game of data[0, size) into First (cleared first) and further roots chained
// through NextSibling. Returns false only when an exception was raised (games read before it
// stay attached). A game is dropped whole when its text breaks the syntax, nests deeper than
// kMaxVariationDepth, puts a move in its root (unless RootMoveAsFirst) or outside the board,
// has an empty node (unless EmptyNodeAsPass), or a board that is not square or not of 1 to 31
// lines; a file that ends inside a game keeps what was read before the end. A move "tt" on a
// board of 19 lines or fewer is a pass, as is an empty value. Set-up stones (AB, AW, AE) and
// triangle marks (TR) take compressed point lists: "cc:ee" stands for every point of the
// rectangle with those corners. The root's CA names either a Windows charset (kept in
// TGame::Charset, texts keep their bytes) or a character set ICU knows (texts are converted
// to UTF-8 and Charset stays 0).
bool LoadGamesFromBytes(TSequence* First, const std::uint8_t* data, std::size_t size, int options,
                        const TSgfLog& log, TSgfReport* report = nullptr);

// Receives each game as soon as it is read, with its number among the file's games (as the
// report numbers them) and the byte offset of its '('; the tree is released when it returns.
using TSgfGameSink = std::function<void(TSequence& root, std::size_t game, std::size_t offset)>;

// The same reading game by game: memory holds one game's tree at a time, whatever the size
// of the input. False only when an exception was raised (the games before it were given).
bool ReadGamesFromBytes(const std::uint8_t* data, std::size_t size, int options, const TSgfLog& log,
                        const TSgfGameSink& sink, TSgfReport* report = nullptr);
// From a file, read block by block as the games need it (memory holds a block, or the
// largest game, not the file); false also when it cannot be opened or read (a read that
// fails halfway stops there, after the games before it were given). A file that becomes
// shorter while it is read gives the part read, and FileNote says so.
bool ReadGamesFromFile(const std::string& fileName, int options, const TSgfGameSink& sink,
                       TLoger* log, TSgfReport* report = nullptr);
// The same logging to kGameLoadLog in the user home.
bool ReadGamesFromFile(const std::string& fileName, int options, const TSgfGameSink& sink,
                       TSgfReport& report);

// Reads a file, block by block, logging to kGameLoadLog in the user home.
// False when the file cannot be opened or read (or is shorter than 4 bytes) or reading raised
// an exception; true otherwise, even when no game was found (then First has no data). A file
// that becomes shorter while it is read gives the games of the part read, and FileNote says
// so.
bool LoadGamesFromFile(TSequence* First, const std::string& fileName, int options);
bool LoadGamesFromFile(TSequence* First, const std::string& fileName, int options,
                       TSgfReport& report);
// The same with a logger of the caller's (the tests point it at their own file).
bool LoadGamesFromFile(TSequence* First, const std::string& fileName, int options, TLoger* log,
                       TSgfReport* report = nullptr);

// The size of the blocks files are read in (1 MiB; tests set tiny blocks to put every byte
// at a block's edge). Returns the size it replaces.
std::size_t SetSgfReadBlock(std::size_t bytes);

}  // namespace kessaro
