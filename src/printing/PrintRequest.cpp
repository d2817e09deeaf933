#include "printing/PrintRequest.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "bases/BaseHolder.h"
#include "bases/SubNety.h"
#include "display/NullGraphics.h"
#include "workspace/GameForm.h"
#include "workspace/NetyForm.h"

namespace kessaro {

namespace {

std::optional<int> ReadInt(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return value;
}

struct TLineMove {
  int X = 0, Y = 0;
  std::optional<bool> White;
};

std::optional<TLineMove> ParseLineMove(const std::string& text) {
  TLineMove m;
  std::string point = text;
  if (text.size() == 5 && (text[0] == 'B' || text[0] == 'W') && text[1] == '[' && text[4] == ']') {
    m.White = text[0] == 'W';
    point = text.substr(2, 2);
  }
  if (point.size() != 2 || point[0] < 'a' || point[0] > 's' || point[1] < 'a' || point[1] > 's')
    return std::nullopt;
  m.X = point[0] - 'a';
  m.Y = point[1] - 'a';
  return m;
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
    const bool option = arg.rfind("--", 0) == 0;
    if (option) {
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
      request.MovesPerDiagram = *moves;
    } else if (arg == "--game") {
      const auto n = ReadInt(value);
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

struct TPrintSource::TState {
  TNullBoardFormHost Host;
  TNullGraphics Graphics;
  // Declared before the window: a net window reads the holder's net until it is gone.
  std::unique_ptr<TBaseHolder> Holder;
  std::unique_ptr<TBoardForm> Form;
  TPrintRequest Request;
  bool Home = false;
};

TPrintSource::TPrintSource() = default;
TPrintSource::~TPrintSource() = default;

TBoardForm& TPrintSource::Window() {
  return *state_->Form;
}

bool TPrintSource::Open(const TPrintRequest& request, std::string& error) {
  state_ = std::make_unique<TState>();
  TState& st = *state_;
  st.Request = request;
  std::error_code ec;
  st.Home = std::filesystem::is_directory(request.Source, ec);
  if (!st.Home) {
    if (!request.Line.empty()) {
      error = "moves of a line are given for a home, not for an SGF file";
      return false;
    }
    auto form = std::make_unique<TGameForm>(st.Host, st.Graphics);
    if (!form->LoadFile(request.Source, request.Game)) {
      error = request.Game > 1 ? "no game " + std::to_string(request.Game) + " in " + request.Source
                               : "no readable game in " + request.Source;
      return false;
    }
    form->Initialize();
    form->SetEditable(false);
    // A position printed of a file is the game's final position.
    if (request.Type == dtPosition) form->Forward(0);
    st.Form = std::move(form);
    return true;
  }
  st.Holder = std::make_unique<TBaseHolder>();
  st.Holder->SetReadOnly(true);  // printing never writes
  st.Holder->ApplyStartDirs(DefaultHolderDirs(request.Source));
  TSubNety* net = st.Holder->JosekiNet();
  if (net == nullptr) {
    error = "no joseki sub-net found under " + request.Source;
    return false;
  }
  if (!net->Rewind()) {
    error = "the joseki sub-net cannot be read";
    return false;
  }
  auto form = std::make_unique<TNetyForm>(st.Host, st.Graphics, net, st.Holder->PositionBase());
  form->Initialize();
  for (const std::string& text : request.Line) {
    const auto move = ParseLineMove(text);
    if (!move) {
      error = "not a move: " + text;
      return false;
    }
    const TBoardPoint point =
        form->Board().DisplayToCaller(MakeBoardPoint(move->X, move->Y)) & kPointMask;
    const int before = form->MoveNumber();
    if (move->White && *move->White == BlackToPlay(form->Current()) && form->TenukiAllowed())
      form->PlayMove(kPassPoint);
    const bool white = !BlackToPlay(form->Current());
    if ((move->White && *move->White != white) || form->PlayMove(point) != 1 ||
        form->MoveNumber() <= before) {
      error = text + " is not in the net here";
      return false;
    }
  }
  st.Form = std::move(form);
  return true;
}

void TPrintSource::Apply(TPrintOptions& options) const {
  const TPrintRequest& r = state_->Request;
  options.DiagramType = r.Type.value_or(state_->Home ? dtVariationsTree : dtGame);
  TDiagramSettings& s = options.Current();
  if (!r.MovesPerDiagram.empty()) s.MovesPerDiagram = r.MovesPerDiagram;
  if (r.Numbering) s.Numbering = *r.Numbering;
}

}  // namespace kessaro
