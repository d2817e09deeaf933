/*
 * Drills joseki from a net with spaced repetition, walking the net in a TNetyForm built on the
 * drill's own host and graphics. Collect searches best-first by games from a start line and keeps
 * positions that have good answers; each position is keyed by a card string that is equal for all
 * eight board symmetries. NextQuestion picks a due card, then one being relearned, then a new one
 * within the daily limit, and walks to it. Answer judges the point, schedules and logs the card,
 * and on a right answer plays it and a drawn reply, then asks again until the line ends. Points
 * move between tree coordinates, the board's display coordinates and the shown board, which
 * orientation_ and mirror_ turn.
 */
#include "workspace/Drill.h"

#include <algorithm>
#include <queue>
#include <set>

#include "records/BoardFormFunc.h"
#include "workspace/BoardForm.h"
#include "workspace/CandidatesTable.h"
#include "workspace/NetyForm.h"

namespace kessaro {

namespace {

constexpr int kBoardSize = 19;

bool IsWhiteMove(TMoveWord m) {
  return (m & kWhiteBit) != 0;
}

// FNV-1a over the words.
std::uint64_t HashWords(const std::vector<TMoveWord>& words) {
  // Each 16-bit word is fed as two bytes, low then high, so the hash depends on word order;
  // CurrentCard sorts the words before hashing.
  std::uint64_t h = 1469598103934665603ull;
  for (const TMoveWord w : words) {
    h = (h ^ (w & 0xFF)) * 1099511628211ull;
    h = (h ^ (w >> 8)) * 1099511628211ull;
  }
  return h;
}

}  // namespace

const char* LineEndName(TLineEnd end) {
  switch (end) {
    case TLineEnd::Wrong:
      return "wrong";
    case TLineEnd::Leaf:
      return "leaf";
    case TLineEnd::Depth:
      return "depth";
    case TLineEnd::None:
      break;
  }
  return "";
}

std::string PointText(TBoardPoint point) {
  // A pass has no letters, so PathText writes it as "B[]" or "W[]". Other points are column then
  // row from 'a': column 3, row 15 gives "dp".
  if ((point & kPointMask) == kPassPoint) return "";
  return {static_cast<char>('a' + PointColumn(point)), static_cast<char>('a' + PointRow(point))};
}

std::string PathText(const TDrillPath& path) {
  std::string s;
  for (const TMoveWord m : path) {
    if (!s.empty()) s += ' ';
    s += IsWhiteMove(m) ? "W[" : "B[";
    s += PointText(static_cast<TBoardPoint>(m & kPointMask)) + "]";
  }
  return s;
}

std::optional<TDrillPath> ParsePath(const std::vector<std::string>& moves) {
  TDrillPath path;
  bool white = false;
  for (const std::string& text : moves) {
    std::string point = text;
    // A bare point such as "dd" takes its colour by alternation, starting with Black. "B[dd]" or
    // "W[dd]" sets the colour, and alternation carries on from it. Any other text, or a letter
    // past 's', fails the whole path.
    if (text.size() == 5 && (text[0] == 'B' || text[0] == 'W') && text[1] == '[' &&
        text[4] == ']') {
      white = text[0] == 'W';
      point = text.substr(2, 2);
    }
    if (point.size() != 2 || point[0] < 'a' || point[0] >= 'a' + kBoardSize || point[1] < 'a' ||
        point[1] >= 'a' + kBoardSize)
      return std::nullopt;
    path.push_back(MakeMove(point[0] - 'a', point[1] - 'a', white));
    white = !white;
  }
  return path;
}

TDrill::TDrill(TSubNety& net, TPositionBase* positionBase, TReviewLog* log,
               const TDrillOptions& options, std::uint64_t seed)
    : log_(log), options_(options), random_(seed), fsrs_(options.Retention) {
  // baseSymmetry_ is the board's symmetry right after Initialize; WalkTo turns the board back to
  // it so that display points in paths keep one meaning.
  form_ = std::make_unique<TNetyForm>(host_, graphics_, &net, positionBase);
  form_->Initialize();
  baseSymmetry_ = static_cast<TSymmetry>(form_->Board().Symmetry());
  // Without an active log, cards_ starts empty and every collected position counts as new.
  if (log_ != nullptr && log_->Active()) cards_ = log_->LoadCards();
}

TDrill::~TDrill() = default;

bool TDrill::WalkTo(const TDrillPath& path) {
  TNetyForm& f = *form_;
  f.Back(0);
  // The relative code is applied first. Codes 1..7 are then tried in turn only while the board
  // still differs from the base.
  if (f.Board().Symmetry() != baseSymmetry_) {
    f.ApplySymmetryCode(
        RelativeSymmetry(static_cast<TSymmetry>(f.Board().Symmetry()), baseSymmetry_));
    for (int code = 1; code < 8 && f.Board().Symmetry() != baseSymmetry_; ++code)
      f.ApplySymmetryCode(code);
  }
  for (const TMoveWord m : path) {
    const bool white = IsWhiteMove(m);
    // When the path's colour is not the side to move, a tenuki pass is played if the net allows
    // it. The walk fails if the pass still leaves the wrong side to move.
    if (white == BlackToPlay(f.Current())) {
      if (!f.TenukiAllowed()) return false;
      f.PlayMove(kPassPoint);
      if (white == BlackToPlay(f.Current())) return false;
    }
    // Path points are display points, and DisplayToCaller turns each into the tree point the form
    // plays. Any result of PlayMove other than 1 fails the walk.
    const TBoardPoint point =
        f.Board().DisplayToCaller(static_cast<TBoardPoint>(m & kPointMask)) & kPointMask;
    if (f.PlayMove(point) != 1) return false;
  }
  return true;
}

TDrillPath TDrill::CurrentPath() const {
  TDrillPath path;
  // Climbs to the node below the root, skipping nodes without a move and passes. The path
  // therefore holds only stones, and WalkTo puts passes back where the colours demand them.
  for (const TSequence* n = form_->Current(); n != nullptr && n->ParentNode != nullptr;
       n = n->ParentNode) {
    if (IsNoMove(n->Point) || (n->Point & kPointMask) == kPassPoint) continue;
    const TBoardPoint shown =
        form_->Board().CallerToDisplay(static_cast<TBoardPoint>(n->Point & kPointMask));
    path.push_back(MakeMove(PointColumn(shown), PointRow(shown), !NodeIsBlack(n)));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

std::string TDrill::CurrentCard() const {
  const std::vector<TMoveWord> stones = form_->ShownStones();
  std::vector<TMoveWord> best;
  // Each of the 8 transforms of the 19x19 stone set is sorted and the lexicographically least is
  // kept, so rotations and mirrors of a position share one card.
  for (TSymmetry code = 0; code < 8; ++code) {
    std::vector<TMoveWord> t;
    t.reserve(stones.size());
    for (const TMoveWord s : stones) {
      int x = MoveX(s), y = MoveY(s);
      TransformXY(x, y, code, kBoardSize, kBoardSize);
      t.push_back(MakeMove(x, y, IsWhiteMove(s)));
    }
    std::sort(t.begin(), t.end());
    if (code == 0 || t < best) best = std::move(t);
  }
  // 16 hex digits, '-', one letter and the terminator need 19 bytes of the 24. The side to move is
  // part of the card.
  char text[24];
  std::snprintf(text, sizeof text, "%016llx-%c", static_cast<unsigned long long>(HashWords(best)),
                BlackToPlay(form_->Current()) ? 'B' : 'W');
  return text;
}

TAnswerSet TDrill::CurrentAnswers() const {
  // No game source is passed: the table then has no years, and the answers do not read them.
  return GoodAnswers(MakeCandidatesTable(*form_, nullptr).Rows, options_.Rules);
}

TDrillOptions WithSettings(TDrillOptions options, const TDrillSettings& settings) {
  // Values are clamped first. SharePercent 55 becomes 550 per mille and RetentionPercent 90
  // becomes 0.9. One Depth limits both collecting and the length of a line.
  const TDrillSettings s = settings.Clamped();
  options.Rules.Band = s.Band;
  options.Rules.SharePerMille = s.SharePercent * 10;
  options.Rules.MinGames = static_cast<std::uint64_t>(s.MinGames);
  options.Source = s.Source;
  options.CollectDepth = s.Depth;
  options.LineDepth = s.Depth;
  options.SwapColours = s.SwapColours;
  options.Retention = s.RetentionPercent / 100.0;
  return options;
}

void TDrill::SetOptions(const TDrillOptions& options) {
  // Only changes to what decides the collected positions trigger a new Collect, and only after a
  // first Collect. The scheduler is rebuilt on every call.
  const bool recollect =
      collected_ &&
      (options.Source != options_.Source || options.CollectDepth != options_.CollectDepth ||
       options.MaxPositions != options_.MaxPositions ||
       options.Rules.Band.Mask() != options_.Rules.Band.Mask() ||
       options.Rules.SharePerMille != options_.Rules.SharePerMille ||
       options.Rules.MinGames != options_.Rules.MinGames);
  options_ = options;
  fsrs_ = TFsrs(options.Retention);
  if (recollect) {
    // Collecting walks the hidden window: the question in play is dropped with it.
    question_.reset();
    Collect(collectedFrom_);
  }
}

bool TDrill::Collect(const TDrillPath& from) {
  positions_.clear();
  collectedFrom_ = from;
  collected_ = true;
  // Sources other than Branch collect from the empty path. collectedFrom_ still keeps `from`, so
  // SetOptions can collect again from it.
  const TDrillPath start = options_.Source == TDrillSource::Branch ? from : TDrillPath{};
  if (!WalkTo(start)) return false;
  const std::uint8_t mask = options_.Rules.Band.Mask();
  struct TItem {
    std::uint64_t Games;
    std::uint64_t Order;
    TDrillPath Path;
    // priority_queue pops the largest item: most band games first, and among equal games the lower
    // Order, so ties come out in push order.
    bool operator<(const TItem& o) const {
      return Games != o.Games ? Games < o.Games : Order > o.Order;
    }
  };
  std::priority_queue<TItem> frontier;
  std::uint64_t order = 0;
  // The start gets the largest count so it pops first. Its stored games then come from
  // answers.BandGames instead of that count.
  frontier.push({~std::uint64_t{0}, order++, start});
  std::set<std::string> seen;
  // Stops once MaxPositions are kept. A position reached by another move order or symmetry is
  // skipped through its card, and is not expanded again.
  while (!frontier.empty() && static_cast<int>(positions_.size()) < options_.MaxPositions) {
    TItem item = frontier.top();
    frontier.pop();
    if (!WalkTo(item.Path)) continue;
    const std::string card = CurrentCard();
    if (!seen.insert(card).second) continue;
    const TCandidatesTable table = MakeCandidatesTable(*form_, nullptr);
    const TAnswerSet answers = GoodAnswers(table.Rows, options_.Rules);
    bool wanted = !answers.Good.empty();
    // Annotated keeps a position only if its node has Annotations[3] set or some candidate carries
    // a move annotation.
    if (wanted && options_.Source == TDrillSource::Annotated) {
      const TSequence* node = form_->Current();
      wanted = node->Annotations[3] != 0 ||
               std::any_of(table.Rows.begin(), table.Rows.end(),
                           [](const TCandidateRow& r) { return r.MoveAnnotation != 0; });
    }
    if (wanted)
      positions_.push_back(
          {card, item.Path, item.Games == ~std::uint64_t{0} ? answers.BandGames : item.Games});
    // Depth is counted in moves past the start, and paths hold no passes. A position at
    // CollectDepth can still be kept, but it is not expanded.
    if (static_cast<int>(item.Path.size() - start.size()) >= options_.CollectDepth) continue;
    // Children are played by the side to move, so the pushed move takes its colour, and each is
    // ranked by its own band games.
    const bool white = !BlackToPlay(form_->Current());
    for (const TCandidateRow& r : table.Rows) {
      if (r.Child == nullptr || (r.Point & kPointMask) == kPassPoint) continue;
      const TBoardPoint shown = form_->Board().CallerToDisplay(r.Point);
      TDrillPath next = item.Path;
      next.push_back(MakeMove(PointColumn(shown), PointRow(shown), white));
      frontier.push({BandGames(r, mask), order++, std::move(next)});
    }
  }
  return true;
}

TBoardPoint TDrill::Mirrored(TBoardPoint tree, TSymmetry code) const {
  // Only the low three bits choose the transform, and 0 leaves the point as it is. Other codes
  // transform within the board region's width and height.
  if ((code & 7) == 0) return tree & kPointMask;
  const TRegionWord region = form_->Board().Region();
  return static_cast<TBoardPoint>(
      TransformMove(tree & kPointMask, code, RegionWidth(region), RegionHeight(region)) &
      kPointMask);
}

TBoardPoint TDrill::ShownOf(TBoardPoint tree) const {
  // Tree to shown: undo mirror_, turn to display, then turn by orientation_'s low three bits on
  // the full 19x19 board. TreeOf runs the inverse steps in reverse order.
  const TBoardPoint display =
      form_->Board().CallerToDisplay(Mirrored(tree, InverseSymmetry(mirror_)));
  int x = PointColumn(display), y = PointRow(display);
  TransformXY(x, y, orientation_ & 7, kBoardSize, kBoardSize);
  return MakeBoardPoint(x, y);
}

TBoardPoint TDrill::TreeOf(TBoardPoint shown) const {
  int x = PointColumn(shown), y = PointRow(shown);
  TransformXY(x, y, InverseSymmetry(orientation_ & 7), kBoardSize, kBoardSize);
  return Mirrored(form_->Board().DisplayToCaller(MakeBoardPoint(x, y)) & kPointMask, mirror_);
}

TMoveWord TDrill::ShownMove(TMoveWord displayMove) const {
  const TBoardPoint shown =
      ShownOf(form_->Board().DisplayToCaller(static_cast<TBoardPoint>(displayMove & kPointMask)) &
              kPointMask);
  // With kSymColours in orientation_, colours swap on the shown board, so a black move is shown
  // white.
  return MakeMove(PointColumn(shown), PointRow(shown),
                  IsWhiteMove(displayMove) != ((orientation_ & kSymColours) != 0));
}

std::vector<TShownAnswer> TDrill::GoodAnswersShown() {
  std::vector<TShownAnswer> out;
  for (const TGoodAnswer& g : CurrentAnswers().Good) {
    const TBoardPoint shown = ShownOf(g.Point);
    out.push_back({shown, PointText(shown), g.Games, g.SharePerMille, g.Annotated});
  }
  return out;
}

std::optional<TDrillQuestion> TDrill::Ask(int depth) {
  question_.reset();
  if (CurrentAnswers().Good.empty()) return std::nullopt;
  TDrillQuestion q;
  q.Card = CurrentCard();
  // The line so far, as the user sees it: turned, and with colours swapped when set.
  for (const TMoveWord m : CurrentPath()) q.Shown.push_back(ShownMove(m));
  q.Orientation = orientation_;
  q.BlackToPlay = BlackToPlay(form_->Current()) != ((orientation_ & kSymColours) != 0);
  q.Depth = depth;
  question_ = q;
  return question_;
}

void TDrill::ChooseOrientation() {
  mirror_ = 0;
  // A new orientation for each question started through QuestionAt. mirror_ is reset because a new
  // line starts unmirrored.
  orientation_ = options_.RandomOrientation ? static_cast<TSymmetry>(random_.Below(8)) : 0;
  if (options_.SwapColours && random_.Below(2) == 1) orientation_ |= kSymColours;
}

std::optional<TDrillQuestion> TDrill::QuestionAt(const TDrillPath& path) {
  question_.reset();
  if (!WalkTo(path)) return std::nullopt;
  ChooseOrientation();
  return Ask(0);
}

std::optional<TDrillQuestion> TDrill::NextQuestion(std::int64_t now) {
  question_.reset();
  const std::int64_t today = DrillDay(now, options_.DayOffset);
  ++lines_;
  const TDrillPosition* due = nullptr;
  std::int64_t dueDay = 0;
  int newToday = 0;
  // New cards today are those first answered today, counted over all cards in cards_, not only the
  // collected ones.
  for (const auto& [key, card] : cards_)
    if (card.FirstDay == today) ++newToday;
  const TDrillPosition* fresh = nullptr;
  // fresh is the first collected position without a card, which in collection order means the most
  // games. due is the earliest due day, the first in order on ties.
  for (const TDrillPosition& p : positions_) {
    const auto it = cards_.find(p.Card);
    if (it == cards_.end()) {
      if (fresh == nullptr) fresh = &p;
      continue;
    }
    if (it->second.DueDay <= today && (due == nullptr || it->second.DueDay < dueDay)) {
      due = &p;
      dueDay = it->second.DueDay;
    }
  }
  auto start = [&](const TDrillPath& path, bool isDue, bool isNew, bool relearn) {
    std::optional<TDrillQuestion> q = QuestionAt(path);
    if (q) {
      q->Due = isDue;
      q->New = isNew;
      q->Relearn = relearn;
      question_ = q;
    }
    return q;
  };
  auto relearnPath = [&](bool spacedOnly) -> const TDrillPosition* {
    for (const auto& [card, line] : relearn_) {
      if (spacedOnly && lines_ - line < 2) continue;
      for (const TDrillPosition& p : positions_)
        if (p.Card == card) return &p;
    }
    return nullptr;
  };
  // The order: due reviews, then relearns spaced two lines apart, then new cards under NewPerDay,
  // then relearns without spacing. With none of these, nothing is asked.
  if (due != nullptr) return start(due->Path, true, false, false);
  if (const TDrillPosition* r = relearnPath(true)) return start(r->Path, false, false, true);
  if (fresh != nullptr && newToday < options_.NewPerDay)
    return start(fresh->Path, false, true, false);
  if (const TDrillPosition* r = relearnPath(false)) return start(r->Path, false, false, true);
  return std::nullopt;
}

TFsrsRating TDrill::RatingFor(const std::string& card, bool right, std::int64_t now,
                              double seconds) const {
  // A card already failed earlier today and now right is Hard. An answer within EasySeconds is
  // Easy (0 turns this off): with 5 s, an answer in 3.2 s is Easy. Otherwise it is Good.
  if (!right) return TFsrsRating::Again;
  const auto it = cards_.find(card);
  if (it != cards_.end() && it->second.Reviews > 0 &&
      it->second.LastRating == static_cast<int>(TFsrsRating::Again) &&
      it->second.LastDay == DrillDay(now, options_.DayOffset))
    return TFsrsRating::Hard;
  if (options_.EasySeconds > 0 && seconds >= 0 && seconds <= options_.EasySeconds)
    return TFsrsRating::Easy;
  return TFsrsRating::Good;
}

TDrillVerdict TDrill::Answer(TBoardPoint shownPoint, std::int64_t now, double seconds) {
  TDrillVerdict v;
  if (!question_) return v;
  const TDrillQuestion q = *question_;
  const TAnswerSet answers = CurrentAnswers();
  for (const TGoodAnswer& g : answers.Good) {
    const TBoardPoint shown = ShownOf(g.Point);
    v.Good.push_back({shown, PointText(shown), g.Games, g.SharePerMille, g.Annotated});
  }
  // A move the position's own symmetry maps onto a good answer is that answer.
  TBoardPoint played = TreeOf(shownPoint);
  bool right = answers.Counts(played);
  TSequence* node = form_->Current();
  const TRegionWord region = form_->Board().Region();
  const std::uint8_t symmetric = SymmetryAt(node, region);
  // SymmetryAt gives one bit per code under which the position maps onto itself. The first such
  // code that makes the move count is taken.
  for (int code = 1; code < 8 && !right; ++code) {
    if (!((symmetric >> code) & 1)) continue;
    const auto mapped =
        static_cast<TBoardPoint>(TransformMove(played, static_cast<TSymmetry>(code),
                                               RegionWidth(region), RegionHeight(region)) &
                                 kPointMask);
    if (answers.Counts(mapped)) {
      right = true;
      played = mapped;
      // The rest of the line is shown as the user's answer has it: the net's moves are mapped
      // back through the same symmetry.
      mirror_ = ComposeSymmetry(mirror_, static_cast<TSymmetry>(code));
    }
  }
  v.Counts = right;
  v.Rating = RatingFor(q.Card, right, now, seconds);

  // The card's new schedule, logged with the answer.
  const std::int64_t today = DrillDay(now, options_.DayOffset);
  // operator[] creates the card at its first answer. Reviews 0 marks it new, so its moves, first
  // day and a blank state are filled in.
  TCardRecord& card = cards_[q.Card];
  if (card.Reviews == 0) {
    card.Card = q.Card;
    card.Moves = PathText(CurrentPath());
    card.FirstDay = today;
    card.State = {};
  }
  // Days since the last review, floored at 0 if today is earlier than LastDay; 0 for a first
  // review.
  const int elapsed =
      card.Reviews == 0 ? 0 : static_cast<int>(std::max<std::int64_t>(today - card.LastDay, 0));
  card.State = fsrs_.Next(card.State, elapsed, v.Rating);
  v.IntervalDays = fsrs_.IntervalDays(card.State.Stability);
  card.LastDay = today;
  // Interval 3 on day 100 puts the card due on day 103.
  card.DueDay = today + v.IntervalDays;
  card.LastRating = static_cast<int>(v.Rating);
  ++card.Reviews;
  if (v.Rating == TFsrsRating::Again) ++card.Lapses;
  // Logged only with an active log; otherwise v.Logged keeps its default.
  if (log_ != nullptr && log_->Active())
    v.Logged = log_->Record({q.Card, now, v.Rating, orientation_, PointText(shownPoint)}, card);

  const auto inRelearn = std::find_if(relearn_.begin(), relearn_.end(),
                                      [&](const auto& r) { return r.first == q.Card; });
  // A wrong answer ends the line. The card joins the relearn list once, tagged with the current
  // line.
  if (!right) {
    if (inRelearn == relearn_.end()) relearn_.emplace_back(q.Card, lines_);
    v.End = TLineEnd::Wrong;
    question_.reset();
    return v;
  }
  if (inRelearn != relearn_.end()) relearn_.erase(inRelearn);

  question_.reset();
  // played may have been remapped through the position's symmetry. If PlayMove does not return 1,
  // the line ends as a leaf.
  if (form_->PlayMove(played) != 1) {
    v.End = TLineEnd::Leaf;
    return v;
  }
  const TCandidatesTable table = MakeCandidatesTable(*form_, nullptr);
  // A negative index means no reply was drawn from the band's rows, and the line ends as a leaf.
  const int reply = DrawReply(table.Rows, options_.Rules.Band.Mask(), random_);
  if (reply < 0) {
    v.End = TLineEnd::Leaf;
    return v;
  }
  const TCandidateRow& r = table.Rows[static_cast<std::size_t>(reply)];
  const bool replyWhite = !BlackToPlay(form_->Current());
  // The reply's display point and colour are taken before it is played, then turned into the shown
  // move.
  const TBoardPoint replyDisplay = form_->Board().CallerToDisplay(r.Point);
  if (form_->PlayMove(r.Point) != 1) {
    v.End = TLineEnd::Leaf;
    return v;
  }
  v.Reply = ShownMove(MakeMove(PointColumn(replyDisplay), PointRow(replyDisplay), replyWhite));
  // Depth counts the questions in the line: with LineDepth 3, the answer to the question at depth
  // 2 ends it.
  if (q.Depth + 1 >= options_.LineDepth) {
    v.End = TLineEnd::Depth;
    return v;
  }
  // The next question keeps the orientation and mirror. A position without good answers ends the
  // line as a leaf.
  if (!Ask(q.Depth + 1)) v.End = TLineEnd::Leaf;
  return v;
}

}  // namespace kessaro
