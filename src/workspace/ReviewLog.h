#pragma once
// The drills' review log: an SQLite file in the user's home holding every answer (card, time,
// rating, orientation, move played) and each card's schedule. Each answer is written in one
// transaction with its card's new schedule, so that a crash loses at most the answer being
// written. A file that is not a sound log is reported and moved aside under a new name, and a
// new log is begun; it is never emptied.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "workspace/Fsrs.h"

struct sqlite3;

namespace kessaro {

constexpr const char* kReviewLogName = "DrillLog.sqlite";

// The day a time (seconds since 1970, UTC) falls on, days starting `dayOffset` seconds before
// UTC midnight's (the local time zone's offset from UTC).
std::int64_t DrillDay(std::int64_t time, std::int64_t dayOffset);

struct TCardRecord {
  std::string Card;   // canonical position and side to move
  std::string Moves;  // one way there: "B[dc] W[ce]" as the net window shows it
  TFsrsState State;
  std::int64_t FirstDay = 0, LastDay = 0, DueDay = 0;
  int LastRating = 0;
  int Reviews = 0, Lapses = 0;
};

struct TReviewRecord {
  std::string Card;
  std::int64_t Time = 0;
  TFsrsRating Rating = TFsrsRating::Good;
  int Orientation = 0;  // symmetry code; bit 3: colours swapped
  std::string Move;     // the move played, as shown ("dc"; "" for none)
};

struct TMissedCard {
  std::string Card, Moves;
  int Wrong = 0;
};

struct TLogSummary {
  int DueToday = 0;
  int ReviewedToday = 0;                // cards answered today
  int Answered30 = 0;                   // first answers of a card on a day, in the last 30 days
  int RetentionPerMille = -1;           // their right share; -1 without any
  std::vector<TMissedCard> MostMissed;  // most wrong answers first
};

class TReviewLog {
 public:
  TReviewLog() = default;
  ~TReviewLog();
  TReviewLog(const TReviewLog&) = delete;
  TReviewLog& operator=(const TReviewLog&) = delete;

  // Opens the log or begins one. A damaged or foreign file is moved aside (Damage() says why,
  // SetAside() where to) and a new log begun; false only when no log can be used at all.
  bool Open(const std::string& fileName);
  void Close();
  bool Active() const { return db_ != nullptr; }
  const std::string& Damage() const { return damage_; }
  const std::string& SetAside() const { return setAside_; }
  const std::string& LastError() const { return error_; }

  std::unordered_map<std::string, TCardRecord> LoadCards();
  // The answer and the card's state after it, in one transaction; false (and nothing written)
  // on an error. A log that passed its checks at open but is found damaged by the write is
  // moved aside as at open (Damage(), SetAside()) and the answer goes into a new log.
  bool Record(const TReviewRecord& review, const TCardRecord& card);
  std::vector<TReviewRecord> Reviews();
  TLogSummary Summary(std::int64_t now, std::int64_t dayOffset, int missedCount = 5);

  // Tests: called before each step of Record (1 begin, 2 answer, 3 card, 4 commit).
  std::function<void(int step)> StepHook;

 private:
  bool Exec(const char* sql);
  bool Check();
  bool Create();
  bool RecordOnce(const TReviewRecord& review, const TCardRecord& card);
  // Moves `fileName` and its journals aside; false when it cannot be moved.
  bool MoveAside(const std::string& fileName);

  sqlite3* db_ = nullptr;
  int failure_ = 0;  // the primary result code of the last failed write (0: none)
  std::string damage_, setAside_, error_;
};

}  // namespace kessaro
