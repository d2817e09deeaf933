#pragma once
// A printout asked for from a command line, shared by `kessaro-tool print` and the desktop
// program's headless `kessaro --print-pdf OUT.pdf SOURCE [options]`: what to open (an SGF file
// and which of its games, or a user home and a line of its joseki net), the diagram type, the
// moves per diagram and the numbering. TPrintSource opens the source as a hidden board window
// and applies the request to the print options, so that both programs print the same thing.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/PrintOptions.h"

namespace kessaro {

class TBoardForm;

struct TPrintRequest {
  // An SGF file, or the folder of a user home (a directory).
  std::string Source;
  // The game of the SGF file, from 1.
  int Game = 1;
  // For a home: the joseki net's line to the position printed, as SGF points in the net's
  // region ("dc"), or "B[dc]" / "W[dc]" for a colour that does not alternate.
  std::vector<std::string> Line;
  // Unset: a game for an SGF file, the variations tree for a home.
  std::optional<TDiagramType> Type;
  // Empty: the settings' own list.
  std::vector<std::int32_t> MovesPerDiagram;
  std::optional<TDiagramNumbering> Numbering;
  friend bool operator==(const TPrintRequest&, const TPrintRequest&) = default;
};

// "game", "tree", "position".
std::optional<TDiagramType> ParseDiagramType(const std::string& text);
// "each" (each diagram from 1), "mod100" (numbers less the hundreds), "global".
std::optional<TDiagramNumbering> ParseDiagramNumbering(const std::string& text);
// Positive numbers separated by ";" or "," ("50;50;100"), at most kMovesPerDiagramEntries;
// nullopt for anything else.
std::optional<std::vector<std::int32_t>> ParseMovesPerDiagram(const std::string& text);

// The arguments after the output file of `kessaro --print-pdf OUT.pdf`: SOURCE [MOVE...]
// [--type T] [--moves L] [--numbering N] [--game N] (also as --opt=value). nullopt with
// `error` set on a bad argument.
std::optional<TPrintRequest> ParsePrintArguments(const std::vector<std::string>& args,
                                                 std::string& error);

// The hidden board window of a request: a game window over the chosen game of an SGF file,
// or a net window over the joseki net of a home, walked along the line. Lives as long as the
// printout needs the window.
class TPrintSource {
 public:
  TPrintSource();
  ~TPrintSource();
  TPrintSource(const TPrintSource&) = delete;
  TPrintSource& operator=(const TPrintSource&) = delete;

  // False with `error` set when the source cannot be read, the game does not exist or the
  // line leaves the net.
  bool Open(const TPrintRequest& request, std::string& error);
  // The window opened; only after a successful Open.
  TBoardForm& Window();
  // Sets the diagram type (default by the source), the moves per diagram and the numbering.
  void Apply(TPrintOptions& options) const;

 private:
  struct TState;
  std::unique_ptr<TState> state_;
};

}  // namespace kessaro
