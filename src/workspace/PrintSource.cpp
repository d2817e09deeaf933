/*
 * Opens the hidden board window of a print request. For an SGF file it is a read-only game window.
 * For a home it is a net window over the joseki net, walked move by move along the request's line.
 * TState bundles the null host and graphics, the holder and the form, so that state_ owns them
 * together. Each Open replaces the previous state. Apply then turns the request into print
 * options, with a default diagram type chosen by the kind of source.
 */
#include "workspace/PrintSource.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "bases/BaseHolder.h"
#include "bases/SubNety.h"
#include "display/NullGraphics.h"
#include "workspace/GameForm.h"
#include "workspace/NetyForm.h"

namespace kessaro {

namespace {

// A point counted from zero, with a colour only when the text names one.
struct TLineMove {
  int X = 0, Y = 0;
  std::optional<bool> White;
};

// Accepts "pd" or "B[pd]"/"W[pd]". For example, "W[pd]" gives White true, X 15 and Y 3, since the
// letters a to s map to 0 to 18.
std::optional<TLineMove> ParseLineMove(const std::string& text) {
  TLineMove m;
  std::string point = text;
  if (text.size() == 5 && (text[0] == 'B' || text[0] == 'W') && text[1] == '[' && text[4] == ']') {
    m.White = text[0] == 'W';
    point = text.substr(2, 2);
  }
  // Any other text, such as "B[zz]" or three letters, gives no move.
  if (point.size() != 2 || point[0] < 'a' || point[0] > 's' || point[1] < 'a' || point[1] > 's')
    return std::nullopt;
  m.X = point[0] - 'a';
  m.Y = point[1] - 'a';
  return m;
}

}  // namespace

struct TPrintSource::TState {
  TNullBoardFormHost Host;
  TNullGraphics Graphics;
  // Declared before the window: a net window reads the holder's net until it is gone.
  std::unique_ptr<TBaseHolder> Holder;
  std::unique_ptr<TBoardForm> Form;
  TPrintRequest Request;
  // True when Source is a directory. It chooses the net path in Open and the default diagram type
  // in Apply.
  bool Home = false;
};

TPrintSource::TPrintSource() = default;
TPrintSource::~TPrintSource() = default;

TBoardForm& TPrintSource::Window() {
  return *state_->Form;
}

bool TPrintSource::Open(const TPrintRequest& request, std::string& error) {
  // After a failed Open, Form stays null.
  state_ = std::make_unique<TState>();
  TState& st = *state_;
  st.Request = request;
  std::error_code ec;
  // The error code keeps is_directory from throwing. A path that cannot be checked counts as a
  // file.
  st.Home = std::filesystem::is_directory(request.Source, ec);
  if (!st.Home) {
    if (!request.Line.empty()) {
      error = "moves of a line are given for a home, not for an SGF file";
      return false;
    }
    auto form = std::make_unique<TGameForm>(st.Host, st.Graphics);
    if (!form->LoadFile(request.Source, request.Game)) {
      // Only a game number above 1 is named in the message.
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
  // The net must rewind before the window reads it.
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
    // The text's display coordinates are turned into the board's caller coordinates.
    const TBoardPoint point =
        form->Board().DisplayToCaller(MakeBoardPoint(move->X, move->Y)) & kPointMask;
    const int before = form->MoveNumber();
    // When the text asks for the colour that is not to play, a tenuki pass hands over the turn.
    // For example, "W[dd]" with Black to play passes first, then plays White.
    if (move->White && *move->White == BlackToPlay(form->Current()) && form->TenukiAllowed())
      form->PlayMove(kPassPoint);
    const bool white = !BlackToPlay(form->Current());
    // The step fails if the colour still differs, if PlayMove does not return 1, or if the move
    // number did not grow.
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
  // With no type in the request, a home prints a variations tree and a file prints game diagrams.
  options.DiagramType = r.Type.value_or(state_->Home ? dtVariationsTree : dtGame);
  TDiagramSettings& s = options.Current();
  // An empty moves list or an unset numbering keeps the current settings.
  if (!r.MovesPerDiagram.empty()) s.MovesPerDiagram = r.MovesPerDiagram;
  if (r.Numbering) s.Numbering = *r.Numbering;
}

}  // namespace kessaro
