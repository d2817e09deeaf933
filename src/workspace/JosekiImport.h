#pragma once
// The joseki import: merges the variations of an SGF file into a joseki sub-net as the user's
// own moves, annotations and comments. The net file is never changed: everything goes through
// a hidden net window into the position base. Each variation (a path from a game's first move
// down to a leaf) is turned so that its first move lies in the upper-left 9 x 9 corner, checked
// against the net's region and played through the window; a move the net lacks is added as a
// user move, and leaving the nodes stores what changed.
//
// The same logic serves the desktop program (with the progress window as the progress host)
// and kessaro-tool import (without one).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "records/BoardFormTypes.h"

namespace kessaro {

class TSubNety;
class TPositionBase;
class TNetyForm;
class TLoger;

struct TImportCounters {
  std::size_t VarsLoaded = 0;     // variations read
  std::size_t VarsAdded = 0;      // variations whose last move had to be added
  std::size_t MovesAdded = 0;     // user moves added
  std::size_t CommentsAdded = 0;  // comments added
  // Variations read but not merged: set-up stones, a removed stone, a first move that no
  // symmetry brings within 8 lines of the corner (a centre point or a pass), a move outside
  // the net's region.
  std::size_t VarsSkipped = 0;
  friend bool operator==(const TImportCounters&, const TImportCounters&) = default;
};

// Where the running counters go while an import runs.
class TImportProgressHost {
 public:
  virtual ~TImportProgressHost() = default;
  virtual void ShowCounters(const TImportCounters& counters) = 0;
  // Lets the platform process pending messages (nothing for the tool).
  virtual void ProcessMessages() {}
};

enum class TImportOutcome : std::uint8_t {
  Imported,    // the file held at least one game; the counters say what came of it
  Unreadable,  // the file could not be opened or read
  NoGame,      // the file holds no game
  NoNet,       // no sub-net or no position base, or the sub-net cannot be rewound
};

struct TImportResult {
  TImportOutcome Outcome = TImportOutcome::NoNet;
  TImportCounters Counters;
  // What the reader rejected, cut or repaired, one line per game ("game N (byte B) ...").
  std::vector<std::string> ReaderNotes;
};

// The language a comment of the file is stored in, from the game's Windows charset (the
// reader keeps their bytes as they are): Shift-JIS 1041, Hangeul 1042, GB2312 1028, Cyrillic
// 1049, anything else English (1033), which reads valid UTF-8 as such and other bytes as
// Windows-1252, the Latin-1 default of SGF.
std::uint16_t CommentLanguage(std::uint8_t charset);

class TJosekiImport {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;
  // Counters are shown at most this often while the walk runs, and once at the end.
  static constexpr std::chrono::milliseconds kUpdateInterval{100};

  // The sub-net and the position base must outlive the import; progress may be null.
  TJosekiImport(TSubNety* net, TPositionBase* positionBase,
                TImportProgressHost* progress = nullptr);

  // The clock the updates are throttled by (steady_clock unless a test gives its own).
  TClock Clock;
  // The reader's log of ImportFile: the user home's when null.
  TLoger* Log = nullptr;

  TImportResult ImportFile(const std::string& fileName);
  TImportResult ImportBytes(const std::uint8_t* data, std::size_t size);

 private:
  TImportResult ImportTree(TSequence* first);
  void Walk(TNetyForm& form, TSequence* first);
  void ImportVariation(TNetyForm& form, TSequence* last, std::uint16_t language);
  void Tick(bool force);

  TSubNety* net_;
  TPositionBase* positionBase_;
  TImportProgressHost* progress_;
  TImportCounters counters_;
  std::chrono::steady_clock::time_point lastUpdate_{};
};

}  // namespace kessaro
