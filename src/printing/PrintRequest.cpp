/*
 * Turns command-line words into a TPrintRequest. ParsePrintArguments reads the arguments once,
 * from left to right. The first bare word becomes the source and later bare words become the line.
 * Each option's value goes to a small parser that returns nullopt on bad text, and the first bad
 * argument stops parsing with `error` set.
 */
#include "printing/PrintRequest.h"

#include <charconv>

namespace kessaro {

namespace {

// Accepts only text that is wholly a decimal int: "12" gives 12, while "12a", " 12", "" or a
// number beyond int's range give nullopt. A leading minus is accepted, so callers check the range.
std::optional<int> ReadInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TDiagramType> ParseDiagramType(const std::string& text) {
  if (text == "game") return dtGame;
  if (text == "tree") return dtVariationsTree;
  if (text == "position") return dtPosition;
  return std::nullopt;
}

std::optional<TDiagramNumbering> ParseDiagramNumbering(const std::string& text) {
  if (text == "each") return dnEachFromOne;
  if (text == "mod100") return dnMinus100;
  if (text == "global") return dnGlobal;
  return std::nullopt;
}

// "50;50,100" gives {50, 50, 100}. An empty piece, as in "50;;100", a trailing separator or an
// empty text fails ReadInt, so the whole list becomes nullopt.
std::optional<std::vector<std::int32_t>> ParseMovesPerDiagram(const std::string& text) {
  std::vector<std::int32_t> moves;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(";,", start);
    const std::string piece =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const auto n = ReadInt(piece);
    if (!n || *n < 1 || *n > kMaxMoveNumber) return std::nullopt;
    moves.push_back(*n);
    // The check comes after push_back, so exactly kMovesPerDiagramEntries entries pass and one
    // more is rejected.
    if (moves.size() > kMovesPerDiagramEntries) return std::nullopt;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return moves;
}

std::optional<TPrintRequest> ParsePrintArguments(const std::vector<std::string>& args,
                                                 std::string& error) {
  TPrintRequest request;
  bool haveSource = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i], value;
    // Only words starting with "--" are options; "-x" counts as a source or a move.
    const bool option = arg.rfind("--", 0) == 0;
    if (option) {
      // "--type=tree" splits into "--type" and "tree". Otherwise the next argument is taken
      // whatever it is, so "--type --moves" reads "--moves" as the type. An unknown option also
      // takes its value before it is rejected.
      if (const std::size_t eq = arg.find('='); eq != std::string::npos) {
        value = arg.substr(eq + 1);
        arg.resize(eq);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        error = arg + " needs a value";
        return std::nullopt;
      }
    }
    if (!option) {
      if (!haveSource) {
        request.Source = arg;
        haveSource = true;
      } else {
        request.Line.push_back(arg);
      }
    } else if (arg == "--type") {
      request.Type = ParseDiagramType(value);
      if (!request.Type) {
        error = "--type must be game, tree or position: " + value;
        return std::nullopt;
      }
    } else if (arg == "--numbering") {
      request.Numbering = ParseDiagramNumbering(value);
      if (!request.Numbering) {
        error = "--numbering must be each, mod100 or global: " + value;
        return std::nullopt;
      }
    } else if (arg == "--moves") {
      const auto moves = ParseMovesPerDiagram(value);
      if (!moves) {
        error = "--moves must be positive numbers separated by ';': " + value;
        return std::nullopt;
      }
      // A repeated option replaces the earlier value.
      request.MovesPerDiagram = *moves;
    } else if (arg == "--game") {
      const auto n = ReadInt(value);
      // There is no upper bound here; a game number past the file's last game is left to
      // TPrintSource::Open.
      if (!n || *n < 1) {
        error = "--game must be a number from 1: " + value;
        return std::nullopt;
      }
      request.Game = *n;
    } else {
      error = "unknown option " + arg;
      return std::nullopt;
    }
  }
  if (!haveSource) {
    error = "no SGF file or home given";
    return std::nullopt;
  }
  return request;
}

}  // namespace kessaro
