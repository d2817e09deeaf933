/*
 * Keeps the drills' answers and each card's schedule in an SQLite file through the one connection
 * held in db_. Open connects, then Check decides whether the file is a sound log or an empty one,
 * and Create writes the schema into an empty one. A file that Check rejects with a damage_ reason
 * is renamed by MoveAside, and Open tries once more. Record writes an answer and its card through
 * RecordOnce in one immediate transaction; on a corruption code it moves the file aside, reopens
 * and retries once. LoadCards, Reviews and Summary only read, and each returns an empty result
 * when no connection is open.
 */
#include "workspace/ReviewLog.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

namespace kessaro {

namespace {

// "KDRL" in the header's application id: a log of ours, not any SQLite file.
constexpr int kApplicationId = 0x4B44524C;
constexpr int kSchemaVersion = 1;

// Create runs this inside one BEGIN..COMMIT. Check requires its objects to match kObjects and its
// columns to match kCardsColumns and kReviewsColumns, so those constants must change with it.
const char* const kSchema =
    "CREATE TABLE cards(card TEXT PRIMARY KEY, moves TEXT NOT NULL, stability REAL NOT NULL,"
    " difficulty REAL NOT NULL, first_day INTEGER NOT NULL, last_day INTEGER NOT NULL,"
    " due_day INTEGER NOT NULL, last_rating INTEGER NOT NULL, reviews INTEGER NOT NULL,"
    " lapses INTEGER NOT NULL);"
    "CREATE INDEX cards_due ON cards(due_day);"
    "CREATE TABLE reviews(id INTEGER PRIMARY KEY, card TEXT NOT NULL, time INTEGER NOT NULL,"
    " rating INTEGER NOT NULL, orientation INTEGER NOT NULL, move TEXT NOT NULL);"
    "CREATE INDEX reviews_time ON reviews(time);"
    "CREATE INDEX reviews_card ON reviews(card);";

// What a log holds, as sqlite_master lists it by name.
const char* const kObjects =
    "table cards cards;index cards_due cards;table reviews reviews;index reviews_card reviews;"
    "index reviews_time reviews;index sqlite_autoindex_cards_1 cards;";
// Preparing fails when a listed column is missing, and LIMIT 0 makes the step that follows read no
// row, so Check learns whether the columns exist without reading data.
const char* const kCardsColumns =
    "SELECT card, moves, stability, difficulty, first_day, last_day, due_day, last_rating,"
    " reviews, lapses FROM cards LIMIT 0";
const char* const kReviewsColumns =
    "SELECT id, card, time, rating, orientation, move FROM reviews LIMIT 0";

// Owns one prepared statement for its scope, and finalizing on destruction releases it on every
// return path; finalizing a null statement does nothing in SQLite. A failed prepare leaves s null,
// which operator bool reports and callers test before stepping.
struct TStatement {
  sqlite3_stmt* s = nullptr;
  TStatement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~TStatement() { sqlite3_finalize(s); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  explicit operator bool() const { return s != nullptr; }
  // A NULL column gives an empty string instead of constructing a std::string from a null pointer.
  std::string Text(int column) const {
    const unsigned char* t = sqlite3_column_text(s, column);
    return t == nullptr ? std::string() : reinterpret_cast<const char*>(t);
  }
};

// A name beside `file` that no file holds yet.
std::string FreeName(const std::string& file) {
  // Tries .damaged-1, .damaged-2 and so on. When exists fails it sets ec and returns false, so
  // that name is returned.
  std::error_code ec;
  for (int n = 1;; ++n) {
    std::string name = file + ".damaged-" + std::to_string(n);
    if (!std::filesystem::exists(name, ec)) return name;
  }
}

}  // namespace

std::int64_t DrillDay(std::int64_t time, std::int64_t dayOffset) {
  const std::int64_t t = time + dayOffset;
  // Floors the division by 86400 seconds, also before the epoch. For t = -1 it gives -((1 + 86399)
  // / 86400) = -1 instead of the 0 that truncation would give; t = 86399 is day 0 and t = 86400 is
  // day 1.
  return t >= 0 ? t / 86400 : -((-t + 86399) / 86400);
}

TReviewLog::~TReviewLog() {
  Close();
}

void TReviewLog::Close() {
  // Nulling db_ makes a second call do nothing and makes Active() and every reader treat the log
  // as closed.
  if (db_ != nullptr) sqlite3_close(db_);
  db_ = nullptr;
}

bool TReviewLog::Exec(const char* sql) {
  char* message = nullptr;
  // On failure error_ takes SQLite's message, or the connection's own message if none came back.
  // The buffer is freed either way, since freeing a null pointer does nothing.
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error_ = message != nullptr ? message : sqlite3_errmsg(db_);
  sqlite3_free(message);
  return false;
}

// True for a sound log of ours or an empty file; sets damage_ otherwise.
bool TReviewLog::Check() {
  TStatement id(db_, "PRAGMA application_id");
  if (!id || sqlite3_step(id.s) != SQLITE_ROW) {
    damage_ = std::string("not a database: ") + sqlite3_errmsg(db_);
    return false;
  }
  const int application = sqlite3_column_int(id.s, 0);
  TStatement tables(db_, "SELECT count(*) FROM sqlite_master");
  if (!tables || sqlite3_step(tables.s) != SQLITE_ROW) {
    damage_ = std::string("unreadable: ") + sqlite3_errmsg(db_);
    return false;
  }
  // A file with no schema objects and application id 0 is new or empty, and Create will fill it.
  // Objects without our id go on to be refused below, and so does our id on an empty schema, which
  // then fails the object comparison.
  if (sqlite3_column_int(tables.s, 0) == 0 && application == 0) return true;  // empty: begin
  if (application != kApplicationId) {
    damage_ = "not a review log";
    return false;
  }
  // quick_check returns a single row holding "ok" when it finds nothing wrong; otherwise its first
  // row describes a problem, and that text becomes the damage reason.
  TStatement check(db_, "PRAGMA quick_check");
  if (!check || sqlite3_step(check.s) != SQLITE_ROW || check.Text(0) != "ok") {
    damage_ = "damaged: " + (check ? check.Text(0) : std::string(sqlite3_errmsg(db_)));
    return false;
  }
  // Exactly our tables and indexes: a trigger or view written by someone else could make
  // every answer fail or do something else entirely.
  TStatement master(db_, "SELECT type, name, tbl_name FROM sqlite_master ORDER BY name");
  // The string is built in name order, so it equals kObjects only when every object, its type and
  // its table match and nothing has been added. sqlite_autoindex_cards_1 is the index SQLite makes
  // for cards' text primary key.
  std::string objects;
  while (master && sqlite3_step(master.s) == SQLITE_ROW)
    objects += master.Text(0) + " " + master.Text(1) + " " + master.Text(2) + ";";
  if (objects != kObjects) {
    damage_ = "not a review log: unexpected tables";
    return false;
  }
  for (const char* sql : {kCardsColumns, kReviewsColumns}) {
    TStatement columns(db_, sql);
    // A failed prepare leaves the statement null. Otherwise, because of LIMIT 0, a step that works
    // ends with SQLITE_DONE, so only SQLITE_ERROR counts against the file.
    if (!columns || sqlite3_step(columns.s) == SQLITE_ERROR) {
      damage_ = "not a review log: unexpected columns";
      return false;
    }
  }
  // A file with our id, objects and columns but another version is still refused, and Open then
  // moves it aside like a damaged one.
  TStatement version(db_, "PRAGMA user_version");
  if (!version || sqlite3_step(version.s) != SQLITE_ROW ||
      sqlite3_column_int(version.s, 0) != kSchemaVersion) {
    damage_ = "unknown log version";
    return false;
  }
  return true;
}

bool TReviewLog::Create() {
  TStatement tables(db_, "SELECT count(*) FROM sqlite_master");
  if (!tables || sqlite3_step(tables.s) != SQLITE_ROW) return false;
  // Does nothing on a file that already has objects, because Check has passed it by then.
  if (sqlite3_column_int(tables.s, 0) != 0) return true;
  // The schema, application id and version are written in one transaction; if it fails, the
  // ROLLBACK undoes whatever part has already run.
  const std::string sql = std::string("BEGIN;") + kSchema +
                          "PRAGMA application_id=" + std::to_string(kApplicationId) +
                          ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
  if (Exec(sql.c_str())) return true;
  Exec("ROLLBACK");
  return false;
}

bool TReviewLog::Open(const std::string& fileName) {
  Close();
  damage_.clear();
  setAside_.clear();
  error_.clear();
  // Allows at most two tries. The first may find a damaged file and move it aside; the second
  // opens a new file under the same name, and a failure there is final.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (sqlite3_open_v2(fileName.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
      // SQLite leaves the handle null only when it cannot allocate one, and then there is no
      // connection to ask for a message.
      error_ = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
      Close();
      return false;
    }
    // Waits up to two seconds on a lock held by another connection before a call fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // Defensive mode and an untrusted schema are set before Check reads anything, which limits
    // what SQL stored in the file can do.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    if (Check() && Exec("PRAGMA synchronous=FULL") && Create()) return true;
    Close();
    if (attempt > 0 || damage_.empty()) {
      // LastError() then gives the SQLite error if there was one, and otherwise the damage reason.
      if (error_.empty()) error_ = damage_;
      return false;
    }
    // Moves the file aside with its journal, so that the next open begins a new log.
    if (!MoveAside(fileName)) return false;
  }
  return false;
}

bool TReviewLog::MoveAside(const std::string& fileName) {
  // setAside_ is set before the rename; Record reads it after a successful move.
  setAside_ = FreeName(fileName);
  std::error_code ec;
  std::filesystem::rename(fileName, setAside_, ec);
  if (ec) {
    error_ = "cannot move the damaged log aside: " + ec.message();
    return false;
  }
  // The journal, WAL and shared-memory files move with the database, so none is left beside the
  // new log opened under the old name. Their renames do not affect the result.
  for (const char* suffix : {"-journal", "-wal", "-shm"})
    if (std::filesystem::exists(fileName + suffix, ec))
      std::filesystem::rename(fileName + suffix, setAside_ + suffix, ec);
  return true;
}

std::unordered_map<std::string, TCardRecord> TReviewLog::LoadCards() {
  std::unordered_map<std::string, TCardRecord> cards;
  // The map comes back empty when no log is open or the prepare fails, and a step error simply
  // ends the loop.
  if (db_ == nullptr) return cards;
  TStatement q(db_,
               "SELECT card, moves, stability, difficulty, first_day, last_day, due_day,"
               " last_rating, reviews, lapses FROM cards");
  if (!q) return cards;
  while (sqlite3_step(q.s) == SQLITE_ROW) {
    TCardRecord c;
    c.Card = q.Text(0);
    c.Moves = q.Text(1);
    c.State = {sqlite3_column_double(q.s, 2), sqlite3_column_double(q.s, 3)};
    c.FirstDay = sqlite3_column_int64(q.s, 4);
    c.LastDay = sqlite3_column_int64(q.s, 5);
    c.DueDay = sqlite3_column_int64(q.s, 6);
    c.LastRating = sqlite3_column_int(q.s, 7);
    c.Reviews = sqlite3_column_int(q.s, 8);
    c.Lapses = sqlite3_column_int(q.s, 9);
    // The key is copied first because c is moved in the same call, and the order in which the
    // arguments are evaluated is unspecified.
    std::string key = c.Card;
    cards.emplace(std::move(key), std::move(c));
  }
  return cards;
}

bool TReviewLog::Record(const TReviewRecord& r, const TCardRecord& c) {
  if (RecordOnce(r, c)) return true;
  // The checks at open do not read every page: damage met by a write is damage all the same.
  if (db_ == nullptr || (failure_ != SQLITE_CORRUPT && failure_ != SQLITE_NOTADB)) return false;
  // The name is copied before Close ends the connection that sqlite3_db_filename reads it from.
  const std::string fileName = sqlite3_db_filename(db_, "main");
  const std::string why = "damaged: " + error_;
  Close();
  if (!MoveAside(fileName)) return false;
  // Open clears damage_ and setAside_, so the reason and the new name are saved first and restored
  // once the new log is open.
  const std::string aside = setAside_;
  if (!Open(fileName)) return false;
  damage_ = why;
  setAside_ = aside;
  // One retry into the new log, whose result is the answer's result.
  return RecordOnce(r, c);
}

bool TReviewLog::RecordOnce(const TReviewRecord& r, const TCardRecord& c) {
  // Reset so that Record sees only this attempt's failure.
  failure_ = SQLITE_OK;
  if (db_ == nullptr) return false;
  auto step = [&](int n) {
    if (StepHook) StepHook(n);
  };
  step(1);
  // IMMEDIATE takes the write lock at BEGIN, so a busy log fails here, after the busy timeout,
  // before any row is written.
  if (!Exec("BEGIN IMMEDIATE")) {
    // Masking with 0xFF reduces an extended result code to its primary code, which is what Record
    // compares.
    failure_ = sqlite3_errcode(db_) & 0xFF;
    return false;
  }
  bool ok = true;
  step(2);
  {
    TStatement q(db_,
                 "INSERT INTO reviews(card, time, rating, orientation, move)"
                 " VALUES(?, ?, ?, ?, ?)");
    // The && chain stops at the first failing bind or step. SQLITE_TRANSIENT makes SQLite copy
    // each string when it is bound.
    ok = q && sqlite3_bind_text(q.s, 1, r.Card.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_int64(q.s, 2, r.Time) == SQLITE_OK &&
         sqlite3_bind_int(q.s, 3, static_cast<int>(r.Rating)) == SQLITE_OK &&
         sqlite3_bind_int(q.s, 4, r.Orientation) == SQLITE_OK &&
         sqlite3_bind_text(q.s, 5, r.Move.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_step(q.s) == SQLITE_DONE;
  }
  step(3);
  if (ok) {
    // INSERT OR REPLACE replaces the card's whole row, keyed by card, so c must carry every field
    // and not only the changed ones.
    TStatement q(db_,
                 "INSERT OR REPLACE INTO cards(card, moves, stability, difficulty, first_day,"
                 " last_day, due_day, last_rating, reviews, lapses)"
                 " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    ok = q && sqlite3_bind_text(q.s, 1, c.Card.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_text(q.s, 2, c.Moves.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
         sqlite3_bind_double(q.s, 3, c.State.Stability) == SQLITE_OK &&
         sqlite3_bind_double(q.s, 4, c.State.Difficulty) == SQLITE_OK &&
         sqlite3_bind_int64(q.s, 5, c.FirstDay) == SQLITE_OK &&
         sqlite3_bind_int64(q.s, 6, c.LastDay) == SQLITE_OK &&
         sqlite3_bind_int64(q.s, 7, c.DueDay) == SQLITE_OK &&
         sqlite3_bind_int(q.s, 8, c.LastRating) == SQLITE_OK &&
         sqlite3_bind_int(q.s, 9, c.Reviews) == SQLITE_OK &&
         sqlite3_bind_int(q.s, 10, c.Lapses) == SQLITE_OK && sqlite3_step(q.s) == SQLITE_DONE;
  }
  // If either insert fails, both are rolled back, so an answer is never stored without its card's
  // new schedule.
  if (!ok) {
    // The message and code are taken before the ROLLBACK, because running it changes what the
    // connection reports.
    error_ = sqlite3_errmsg(db_);
    failure_ = sqlite3_errcode(db_) & 0xFF;
    Exec("ROLLBACK");
    return false;
  }
  step(4);
  if (Exec("COMMIT")) return true;
  // A failed COMMIT also records its message and code for Record, and the ROLLBACK ends whatever
  // transaction remains.
  error_ = sqlite3_errmsg(db_);
  failure_ = sqlite3_errcode(db_) & 0xFF;
  Exec("ROLLBACK");
  return false;
}

std::vector<TReviewRecord> TReviewLog::Reviews() {
  std::vector<TReviewRecord> out;
  if (db_ == nullptr) return out;
  TStatement q(db_, "SELECT card, time, rating, orientation, move FROM reviews ORDER BY id");
  while (q && sqlite3_step(q.s) == SQLITE_ROW)
    out.push_back({q.Text(0), sqlite3_column_int64(q.s, 1),
                   static_cast<TFsrsRating>(sqlite3_column_int(q.s, 2)), sqlite3_column_int(q.s, 3),
                   q.Text(4)});
  return out;
}

TLogSummary TReviewLog::Summary(std::int64_t now, std::int64_t dayOffset, int missedCount) {
  TLogSummary s;
  if (db_ == nullptr) return s;
  // The current drill day. DueToday counts the cards due on it or earlier.
  const std::int64_t today = DrillDay(now, dayOffset);
  {
    TStatement q(db_, "SELECT count(*) FROM cards WHERE due_day <= ?");
    sqlite3_bind_int64(q.s, 1, today);
    if (q && sqlite3_step(q.s) == SQLITE_ROW) s.DueToday = sqlite3_column_int(q.s, 0);
  }
  {
    // The answers of the last 30 days (today and the 29 before); per card and day only the
    // first answer counts for retention, as a later one follows a shown answer.
    const std::int64_t from = (today - 29) * 86400 - dayOffset;
    // from is the first second of day today - 29. With today 100 and an offset of 3600 it is 71 *
    // 86400 - 3600, which DrillDay maps back to day 71.
    TStatement q(db_, "SELECT card, time, rating FROM reviews WHERE time >= ? ORDER BY time, id");
    sqlite3_bind_int64(q.s, 1, from);
    // seen holds (card, day) pairs. Ordering by time and then id makes the earliest answer of each
    // pair the one that counts.
    std::set<std::pair<std::string, std::int64_t>> seen;
    std::set<std::string> todayCards;
    int right = 0;
    while (q && sqlite3_step(q.s) == SQLITE_ROW) {
      std::string card = q.Text(0);
      const std::int64_t day = DrillDay(sqlite3_column_int64(q.s, 1), dayOffset);
      // A card is added for today however many times it was answered, and before the first-answer
      // filter, so repeat answers still mark it.
      if (day == today) todayCards.insert(card);
      if (!seen.emplace(std::move(card), day).second) continue;
      ++s.Answered30;
      if (sqlite3_column_int(q.s, 2) != static_cast<int>(TFsrsRating::Again)) ++right;
    }
    s.ReviewedToday = static_cast<int>(todayCards.size());
    // Rounds the per-mille value half up: 2 right out of 3 gives (2000 + 1) / 3 = 667.
    if (s.Answered30 > 0) s.RetentionPerMille = (1000 * right + s.Answered30 / 2) / s.Answered30;
  }
  {
    // Counts every answer with rating 1 over all time, not only first answers. Reviews whose card
    // has no row drop out in the join, and ties are ordered by the smaller card key.
    TStatement q(db_,
                 "SELECT r.card, c.moves, count(*) AS n FROM reviews r JOIN cards c"
                 " ON c.card = r.card WHERE r.rating = 1 GROUP BY r.card"
                 " ORDER BY n DESC, r.card LIMIT ?");
    sqlite3_bind_int(q.s, 1, missedCount);
    while (q && sqlite3_step(q.s) == SQLITE_ROW)
      s.MostMissed.push_back({q.Text(0), q.Text(1), sqlite3_column_int(q.s, 2)});
  }
  return s;
}

}  // namespace kessaro
