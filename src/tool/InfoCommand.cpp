// kessaro-tool info FILE... [--json] [--dump]: recognises each database file by its signature
// (or by its extension for a format without one), prints its kind, identity and main header
// fields, and checks every record and link. A string base is given by either of its files
// (".str"/".sid", or ".ltr"/".lid"); --dump adds its texts, converted to UTF-8 by the code
// page of their language. A position base (".pos") is reported with its two string bases;
// --dump lists its positions with their moves and comments, and a statistic's records; a
// position base with a pending commit record (an interrupted save) is not checked but said to
// be pending. The game base (".kgb") and
// the game lists (".ngl") are checked against the home they lie in. Exit status 1 when any
// file is corrupt, unreadable or pending.

#include <CLI/CLI.hpp>
#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "bases/BaseHolder.h"
#include "bases/BaseSorting.h"
#include "bases/DatabaseBuilder.h"
#include "bases/GameBase.h"
#include "bases/GameLists.h"
#include "bases/HomeFolders.h"
#include "bases/Nety.h"
#include "bases/PositionBase.h"
#include "bases/Statistic.h"
#include "bases/SubBase.h"
#include "bases/SubNety.h"
#include "bases/VarsBase.h"
#include "board/Diagram.h"
#include "board/PositionFunc.h"
#include "platform/CodePage.h"
#include "platform/DateTime.h"
#include "platform/FileCommit.h"
#include "platform/FileSystem.h"
#include "records/GameFunc.h"
#include "storage/ByteOrder.h"
#include "strings/StringBase.h"
#include "tool/Tool.h"

namespace kessaro::tool {
namespace {

using nlohmann::json;

// Caps how many bad record numbers each check lists. The counts themselves stay complete.
constexpr std::size_t kReportedBad = 10;

// Eight uppercase hex digits, used for identities and 32-bit checksums.
std::string Hex8(std::uint32_t v) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(v));
  return buffer;
}

// Masked to 16 bits, so 0x12345 prints as "2345".
std::string Hex4(unsigned v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%04X", v & 0xFFFF);
  return buffer;
}

// Masked to 8 bits, so 0x1AB prints as "AB".
std::string Hex2(unsigned v) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "%02X", v & 0xFF);
  return buffer;
}

// Lowercases everything from the last dot, so "Games.KGB" gives ".kgb". A name with no dot, or
// whose last dot comes before its last '/', gives "". Only '/' counts as a folder separator.
std::string Extension(const std::string& name) {
  const auto slash = name.find_last_of('/');
  const auto dot = name.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = name.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

// Why an open failed: the error bits in words, or errno when none is set (the system refused
// the file). `verified` names what the kind's Open checks, so that a checksum failure says
// which checksum it was.
std::string OpenFailure(std::uint32_t errors, int savedErrno, const std::string& verified,
                        TErrorOwner owner = eoFile) {
  // When no error bit is set, the system refused the file: this gives strerror of the saved errno,
  // or of EIO when the open left errno at 0.
  if (errors == 0)
    return std::string("cannot open: ") + std::strerror(savedErrno != 0 ? savedErrno : EIO);
  // ErrCorrupt is named by the checksum `verified` describes, and the remaining bits are worded by
  // ErrorText for `owner`. For example, ErrCorrupt alone with "header" gives "header checksum
  // mismatch".
  std::string text = errors & ErrCorrupt ? verified + " checksum mismatch" : "";
  const std::uint32_t rest = errors & ~ErrCorrupt;
  if (rest != 0) text += (text.empty() ? "" : "; ") + ErrorText(rest, owner);
  return text;
}

// "N bad records (first: a, b)", with the file size's mismatch when there is one.
std::string BadRecords(std::uint64_t bad, const std::vector<std::uint32_t>& first, bool sizeOk,
                       const std::string& firstWord = "first") {
  // For example, bad 3 with first {4, 9, 12} and sizeOk false gives "3 bad records (first: 4, 9,
  // 12), file size does not match its layout".
  std::string s = std::to_string(bad) + " bad records";
  if (!first.empty()) {
    s += " (" + firstWord + ":";
    for (std::size_t i = 0; i < first.size(); ++i) s += (i ? ", " : " ") + std::to_string(first[i]);
    s += ")";
  }
  if (!sizeOk) s += ", file size does not match its layout";
  return s;
}

// The user home a database file lies in: the folder above its own when its own is one of
// the home's database folders ("Net", "Sub Base", "Vars Base", "Index"); empty otherwise.
// The files a file refers to are looked for there.
std::string HomeOf(const std::string& file) {
  // The error code is not checked: if absolute() fails, the path is empty, the folder name matches
  // nothing and the result is "". The result ends in "/" so that callers can append kNetDir and
  // the like directly.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::absolute(file, ec).parent_path();
  const std::string name = folder.filename().string();
  for (const char* known : {kNetDir, kSubBaseDir, kVarsBaseDir, kIndexDir})
    if (name == known) return folder.parent_path().string() + "/";
  return "";
}

// One file's report, filled once by the reporter of its kind and written as text or JSON.
// Pending: the file is one of a set whose interrupted save is not finished; it is not checked.
enum class TInfoStatus { Ok, Corrupt, Unreadable, Pending };

// A value of the report: a JSON member (no key: the text only), and its line in the text
// after the two-space indent (empty: JSON only).
struct TInfoField {
  std::string Key;
  json Value;
  std::string Line;
};

// Status starts as Unreadable, and Readable does not change it. A reporter must therefore finish
// with Checked, or set Pending itself, or the report stays unreadable.
struct TInfoReport {
  std::string File, Kind, KindText, Error;
  TInfoStatus Status = TInfoStatus::Unreadable;
  std::vector<TInfoField> Fields;
  // The closing summary: the problems each check found, one list per check (the text joins
  // them with "; "); no problems reads "ok".
  std::vector<std::vector<std::string>> Verdicts;
};

// A field shown as "label: value"; strings as they are, numbers in decimal, flags as yes/no.
void Field(TInfoReport& r, const std::string& key, const std::string& label, const json& value) {
  // Strings print without quotes and flags print as yes or no. Anything else prints as its JSON
  // dump, so 42 gives "label: 42" and an array prints in brackets.
  std::string text = value.is_string()    ? value.get<std::string>()
                     : value.is_boolean() ? (value.get<bool>() ? "yes" : "no")
                                          : value.dump();
  r.Fields.push_back({key, value, label + ": " + text});
}

// A field whose text is not its value's.
void Field(TInfoReport& r, const std::string& key, const std::string& label, const json& value,
           const std::string& text) {
  // Used where the JSON value is structured or raw but the text line should read differently, such
  // as a hex form or a summary.
  r.Fields.push_back({key, value, label + ": " + text});
}

// A keyless field: ToJson skips it, so the line appears in the text output only.
void Line(TInfoReport& r, const std::string& text) {
  r.Fields.push_back({"", json(), text});
}

// A field with an empty line: WriteText skips it, so the value appears in the JSON only.
void Value(TInfoReport& r, const std::string& key, const json& value) {
  r.Fields.push_back({key, value, ""});
}

// The kind text defaults to the kind, and is given only where the text should name more, such as
// the three files of a variations base.
void Readable(TInfoReport& r, const std::string& kind, const std::string& kindText = "") {
  r.Kind = kind;
  r.KindText = kindText.empty() ? kind : kindText;
}

// Whether the file is intact is passed separately from the verdict texts, so the status follows
// `intact` alone.
void Checked(TInfoReport& r, bool intact, std::vector<std::vector<std::string>> verdicts) {
  r.Status = intact ? TInfoStatus::Ok : TInfoStatus::Corrupt;
  r.Verdicts = std::move(verdicts);
}

// This leaves KindText unset, because the unreadable path of WriteText prints only the error.
void Unreadable(TInfoReport& r, const std::string& kind, const std::string& why) {
  r.Kind = kind;
  r.Status = TInfoStatus::Unreadable;
  r.Error = why;
}

// For example, {"a", "b"} gives "corrupt: a, b", and an empty list gives "ok".
std::string Verdict(const std::vector<std::string>& problems) {
  std::string s = problems.empty() ? "ok" : "corrupt: ";
  for (std::size_t i = 0; i < problems.size(); ++i) s += (i ? ", " : "") + problems[i];
  return s;
}

// Prints the file, its kind, each text line of its fields, and then either the pending note or the
// joined verdicts. An unreadable file prints only its error.
void WriteText(std::ostream& out, const TInfoReport& r) {
  out << r.File << "\n";
  if (r.Status == TInfoStatus::Unreadable) {
    out << "  unreadable: " << r.Error << "\n";
    return;
  }
  out << "  kind: " << r.KindText << "\n";
  for (const TInfoField& f : r.Fields)
    if (!f.Line.empty()) out << "  " << f.Line << "\n";
  if (r.Status == TInfoStatus::Pending) {
    out << "  not checked: " << r.Error << "\n";
    return;
  }
  // Separate checks are joined with "; " and problems within one check with ", ". No verdicts at
  // all prints "ok".
  std::string summary;
  for (std::size_t i = 0; i < r.Verdicts.size(); ++i)
    summary += (i ? "; " : "") + Verdict(r.Verdicts[i]);
  out << "  " << (summary.empty() ? "ok" : summary) << "\n";
}

json ToJson(const TInfoReport& r) {
  // The names are indexed by the enum's value, so they must stay in the order Ok, Corrupt,
  // Unreadable, Pending.
  static const char* const kStatusNames[] = {"ok", "corrupt", "unreadable", "pending"};
  json j = {{"file", r.File}, {"kind", r.Kind}, {"status", kStatusNames[int(r.Status)]}};
  if (r.Status == TInfoStatus::Unreadable) {
    j["error"] = r.Error;
    return j;
  }
  if (r.Status == TInfoStatus::Pending) j["pending"] = r.Error;
  // Keyless fields are left out. A key that occurs twice keeps its later value.
  for (const TInfoField& f : r.Fields)
    if (!f.Key.empty()) j[f.Key] = f.Value;
  return j;
}

void ReportNet(const std::string& name, TInfoReport& r) {
  TNetyFile net;
  net.SetReadOnly(true);
  // errno is cleared before the open, so the value saved after a failure is the open's own. If the
  // open sets none, OpenFailure falls back to EIO.
  errno = 0;
  if (!net.Open(name)) {
    const int saved = errno;
    Unreadable(r, "net", OpenFailure(net.TakeErrors(), saved, "header"));
    return;
  }
  const TNetHeader& h = net.Header();
  Readable(r, "net");
  Field(r, "identity", "identity", Hex8(net.Identity()));
  Field(r, "created", "created", FormatIsoDate(h.Created()));
  Field(r, "modified", "modified", FormatIsoDate(h.Modified()));
  Field(r, "nodeCount", "node count", h.NodeCount());
  std::string flags = Hex2(h.NetFlags());
  std::vector<std::string> meaning;
  // Known bits are named after the hex value, in parentheses, so with both bits set the text reads
  // "flags: <hex> (offered, colour inversion)".
  if (h.NetFlags() & netOffered) meaning.push_back("offered");
  if (h.NetFlags() & netColourInversion) meaning.push_back("colour inversion");
  if (!meaning.empty()) {
    flags += " (";
    for (std::size_t i = 0; i < meaning.size(); ++i) flags += (i ? ", " : "") + meaning[i];
    flags += ")";
  }
  Field(r, "flags", "flags", h.NetFlags(), flags);
  const TRegionWord region = MakeRegion(h.RegionKind(), h.RegionWidth(), h.RegionHeight());
  std::string regionText = "kind " + std::to_string(h.RegionKind()) + ", " +
                           std::to_string(h.RegionWidth()) + " x " +
                           std::to_string(h.RegionHeight());
  // The stored numbers are shown even when they form no valid region; " (invalid)" marks that
  // case.
  if (!IsValidRegion(region)) regionText += " (invalid)";
  Field(r, "region", "region",
        {{"kind", h.RegionKind()}, {"width", h.RegionWidth()}, {"height", h.RegionHeight()}},
        regionText);
  Field(r, "description", "description", h.Description());

  const TNetCheck check = CheckNet(net, kReportedBad);
  Value(r, "unreached", check.unreached);
  Value(r, "badRecords", check.badRecords);
  Value(r, "firstBad", check.firstBad);
  // Unreached records fail the check; the text names only the bad ones.
  std::vector<std::string> problems;
  if (check.badRecords != 0) problems.push_back(BadRecords(check.badRecords, check.firstBad, true));
  // The net's verdict is its check's Ok(), even where the problem list names no bad records.
  Checked(r, check.Ok(), {problems});
}

// The counts of a statistic against the games behind its net: the builder counts each game
// once for every corner that passed a record, in the category of its players' ranks, and
// keeps the strongest rank of either side; the game lists name those games and corners (each
// game once, where a game that passes a position again is counted again). So each record
// counts at least the games of its list, per category, decided and undecided, and its
// strongest rank is no weaker than theirs: a lowered count shows. Counts above that and which
// side won are not checkable.
struct TStatRecount {
  std::string listsFile;  // empty: no game lists of the statistic's net with its game base
  std::uint64_t badRecords = 0;
  std::vector<std::uint32_t> firstBad;
  std::string failure;  // why the recount could not be made, when the files are there
};

// Finds the game lists in the home's Net folder that belong to the statistic's net, and the home's
// game base that those lists were built from. It then compares each statistic record with the
// games its list names. If either file is missing or does not match, listsFile stays empty, which
// means not checkable.
TStatRecount RecountStatistic(TStatistic& stat, const std::string& home,
                              std::uint32_t netIdentity) {
  TStatRecount result;
  std::vector<std::string> files;
  FindFiles(home + kNetDir, std::string("*") + kGameListExt, true, files);
  TGameLists lists;
  bool found = false;
  for (const std::string& file : files) {
    // One lists object tries each file in turn, so it is closed before every open. The loop stops
    // at the first file whose net identity matches.
    lists.Close();
    if (lists.Open(file) && lists.NetIdentity() == netIdentity) {
      found = true;
      break;
    }
  }
  if (!found) return result;
  TGameBase games;
  // Lists built from another game base would name the wrong games, so an identity mismatch also
  // leaves the recount undone.
  if (!games.Open(home + HomeFile(kGameBaseDir, "Games")) ||
      games.Identity() != lists.GameBaseIdentity())
    return result;
  result.listsFile = lists.FileName();
  // Per game: its category, whether it has a winner, and the stronger of its two ranks.
  struct TGameFacts {
    bool loaded = false, ok = false, decided = false;
    TStatCategory category = scUnknown;
    std::uint8_t strongest = 0;
  };
  // Sized GameCount + 1 so that game numbers 1 to GameCount index it directly. Number 0, or any
  // number past the end, makes factsOf return nullptr.
  std::vector<TGameFacts> facts(std::size_t{games.GameCount()} + 1);
  TGame game;
  // Each game is loaded at most once and its facts are cached, including a failed load (ok false).
  // The game base's errors are taken so that the failure is recorded here rather than left pending
  // on the base.
  auto factsOf = [&](std::uint32_t number) -> const TGameFacts* {
    if (number == 0 || number >= facts.size()) return nullptr;
    TGameFacts& f = facts[number];
    if (!f.loaded) {
      f.loaded = true;
      f.ok = games.LoadGame(number, game);
      games.TakeErrors();
      f.category = RankCategory(game.BlackBaseRank, game.WhiteBaseRank);
      f.decided = ResultWinner(game.Info.Result ? game.Info.Result->GetText(0) : "") != 0;
      f.strongest = std::max(game.BlackBaseRank, game.WhiteBaseRank);
    }
    return f.ok ? &f : nullptr;
  };
  // Statistic record 0 is the root, and list i is compared with statistic record i, so only
  // min(lists, stat records minus 1) pairs exist. For example, 500 lists and 401 statistic records
  // compare records 1 to 400. A statistic with no records compares none.
  const std::uint32_t records = std::min<std::uint32_t>(
      lists.RecordCount(), stat.RecordCount() == 0 ? 0 : stat.RecordCount() - 1);
  TGameList list;
  StatRecord stored;
  for (std::uint32_t i = 1; i <= records; ++i) {
    // A list that does not read, or a game it names that does not load, stops the whole recount.
    // Records already found short still count.
    if (!lists.ReadList(i, list)) {
      result.failure = "the game lists do not read";
      break;
    }
    std::array<std::uint64_t, kStatCategories> decided{}, undecided{};
    std::uint8_t strongest = 0;
    bool readable = true;
    for (const TGameListEntry& e : list) {
      const TGameFacts* f = factsOf(e.Game);
      if (f == nullptr) {
        readable = false;
        break;
      }
      // A game adds one count per corner bit set. For example, corners 0b0101 adds 2 to the
      // decided or undecided count of the game's category.
      const int corners = std::popcount(static_cast<unsigned>(e.Corners));
      (f->decided ? decided : undecided)[f->category] += static_cast<std::uint64_t>(corners);
      strongest = std::max(strongest, f->strongest);
    }
    if (!readable) {
      result.failure = "a game its lists name does not read";
      break;
    }
    stat.ReadStoredRecord(i, stored);
    // A record is short if its stronger stored rank is below the strongest rank of the listed
    // games, or if any category holds fewer wins of either side than decided corners, or fewer
    // unknowns than undecided ones. For example, stored 2/0/5 against 3 decided and 1 undecided is
    // short, because 2 + 0 < 3. The two win counts are added in 64 bits.
    bool enough = std::max(stored.Strongest[0], stored.Strongest[1]) >= strongest;
    for (std::size_t c = 0; c < kStatCategories; ++c) {
      const StatTriple& t = stored.Triples[c];
      enough = enough && std::uint64_t{t.MoverWins} + t.OpponentWins >= decided[c] &&
               t.Unknown >= undecided[c];
    }
    if (enough) continue;
    ++result.badRecords;
    if (result.firstBad.size() < kReportedBad) result.firstBad.push_back(i);
  }
  // Clears the read errors of the records compared, so they are not left pending on the statistic.
  stat.TakeErrors();
  return result;
}

// Every record as stored: the two strongest ranks (hex) and each category's mover's wins,
// opponent's wins and unknown results.
void DumpStatistic(TStatistic& stat, TInfoReport& r) {
  // Every record is dumped, root 0 included. Each line lists the two strongest ranks in hex, then
  // for each category the mover's wins, the opponent's wins and the unknowns as a/b/c. The JSON
  // holds the same as a three-number array per category.
  json records = json::array();
  StatRecord record;
  for (std::uint32_t i = 0; i < stat.RecordCount(); ++i) {
    stat.ReadStoredRecord(i, record);
    std::string line = "  record " + std::to_string(i) + ": strongest " +
                       Hex2(record.Strongest[0]) + "/" + Hex2(record.Strongest[1]);
    json counts = json::object();
    for (std::size_t c = 0; c < kStatCategories; ++c) {
      const StatTriple& t = record.Triples[c];
      counts[kStatCategoryNames[c]] = {t.MoverWins, t.OpponentWins, t.Unknown};
      line += std::string(", ") + kStatCategoryNames[c] + " " + std::to_string(t.MoverWins) + "/" +
              std::to_string(t.OpponentWins) + "/" + std::to_string(t.Unknown);
    }
    records.push_back({{"record", i},
                       {"strongest", {record.Strongest[0], record.Strongest[1]}},
                       {"counts", counts}});
    Line(r, line);
  }
  stat.TakeErrors();
  Value(r, "records", std::move(records));
}

// A statistic has no signature, so ReportFile chooses this report by the ".stc" extension only.
void ReportStatistic(const std::string& name, TInfoReport& r, bool dump) {
  TStatistic stat;
  stat.SetReadOnly(true);
  errno = 0;
  stat.Open(name);
  // The result of Open is not used; whether the file is active after it decides.
  if (!stat.Active()) {
    const int saved = errno;
    Unreadable(r, "statistic", OpenFailure(stat.TakeErrors(), saved, "record"));
    return;
  }
  stat.SetMapped(true);
  stat.TakeErrors();  // a failed mapping leaves positioned reads
  Readable(r, "statistic");
  Field(r, "ownerIdentity", "owner identity", Hex8(stat.OwnerIdentity()));
  Field(r, "counterCount", "counters", stat.CounterCount());
  Field(r, "recordCount", "records", stat.RecordCount());
  Field(r, "overflowCount", "overflow entries", stat.OverflowCount());
  // The owner among the sub-nets of the home the file lies in, and the owner's net.
  const std::string home = HomeOf(name);
  std::vector<std::string> subNets;
  // Sub-nets are looked for in both the Sub Base and Net folders of the home. With no home, the
  // list stays empty and the owner is reported as not checked.
  if (!home.empty()) FindFiles(home + kSubBaseDir + ";" + home + kNetDir, "*.sns", true, subNets);
  std::unique_ptr<TSubNety> owner;
  for (const std::string& file : subNets) {
    auto sub = std::make_unique<TSubNety>();
    sub->SetReadOnly(true);
    // The first sub-net whose identity equals the owner identity is kept; the others are freed as
    // the loop goes on.
    if (sub->Open(file) && sub->Identity() == stat.OwnerIdentity()) {
      owner = std::move(sub);
      break;
    }
  }
  std::uint32_t netRecords = 0;
  bool netFound = false;
  // The net is looked for only through a found owner; its node count bounds the number of records
  // below.
  if (owner != nullptr) {
    std::vector<std::string> nets;
    FindFiles(home + kNetDir, "*.net", true, nets);
    for (const std::string& file : nets) {
      TNetyFile net;
      net.SetReadOnly(true);
      if (net.Open(file) && net.Identity() == owner->NetIdentity()) {
        netRecords = net.NodeCount();
        netFound = true;
        break;
      }
    }
  }
  std::string ownerText = subNets.empty()    ? "not checked (no sub-net beside it)"
                          : owner == nullptr ? "matches no sub-net beside it"
                                             : "belongs to " + owner->FileName();
  Field(r, "owner", "owner", ownerText);
  // A statistic with no sub-net beside it is not failed for its owner; only a home with sub-nets
  // that match none is.
  const bool ownerOk = subNets.empty() || owner != nullptr;
  // Record 0 is the root; one record per net record follows it.
  const bool countFits = !netFound || std::uint64_t{stat.RecordCount()} <= netRecords + 1ull;
  // The root counts every sequence of the sub-net's games.
  const std::uint64_t maxGames = owner != nullptr && owner->TotalVariations() > 0
                                     ? static_cast<std::uint64_t>(owner->TotalVariations())
                                     : 0;
  const TStatCheck check = CheckStatistic(stat, kReportedBad, maxGames);
  Value(r, "badRecords", check.badRecords);
  Value(r, "firstBad", check.firstBad);
  Value(r, "badOverflow", check.badOverflow);
  Value(r, "sizeMatches", check.sizeMatches);
  Value(r, "ownerOk", ownerOk);
  Value(r, "recordCountFits", countFits);
  // The format keeps no checksum of its counters: a lowered count that stays plausible cannot
  // be told from a true one unless the games behind the net are beside it to count again,
  // and the report says which it is.
  TStatRecount recount;
  // The recount needs the owner's net identity to find the game lists, so without an owner it is
  // skipped and the statistic is reported as not checkable.
  if (owner != nullptr) recount = RecountStatistic(stat, home, owner->NetIdentity());
  if (recount.listsFile.empty()) {
    Field(r, "unchecked", "not checkable",
          "each count itself (no checksum is kept; counts are checked for plausibility only)");
  } else {
    Field(r, "gamesBehind", "games behind it",
          recount.failure.empty() ? "every record counts at least the games " + recount.listsFile +
                                        " names for it, per category, decided and undecided"
                                  : "not checked: " + recount.failure);
    Field(r, "unchecked", "not checkable",
          "counts above those games (a game that passes a position again counts again; no "
          "checksum is kept) and which side won");
    // The count of short records is a JSON value, while the problem text below lists the first of
    // them.
    Value(r, "recordsBelowGames", recount.badRecords);
  }
  std::vector<std::string> problems;
  if (check.badRecords != 0 || !check.sizeMatches)
    problems.push_back(BadRecords(check.badRecords, check.firstBad, check.sizeMatches));
  if (check.badOverflow != 0)
    problems.push_back(std::to_string(check.badOverflow) +
                       " overflow entries unused, shared or too small");
  if (!ownerOk) problems.push_back("its owner identity names no sub-net of the home");
  if (!countFits)
    problems.push_back("more records (" + std::to_string(stat.RecordCount()) +
                       ") than its net has nodes");
  if (recount.badRecords != 0) {
    std::string text = std::to_string(recount.badRecords) +
                       " records fall short of the games their game lists name (first:";
    for (std::size_t i = 0; i < recount.firstBad.size(); ++i)
      text += (i ? ", " : " ") + std::to_string(recount.firstBad[i]);
    problems.push_back(text + ")");
  }
  // The dump comes after the checks, so its lines follow the report's fields in the text output.
  if (dump) DumpStatistic(stat, r);
  // A file is intact only if it passes the format check, owner, record count and recount together.
  Checked(r, check.Ok() && ownerOk && countFits && recount.badRecords == 0, {problems});
}

// ---------------------------------------------------------------------------------------------
// Sub-nets, sub bases and the variations base

std::string CheckText(bool ok) {
  return ok ? "ok" : "mismatch";
}

void ReportSubNet(const std::string& name, TInfoReport& r) {
  TSubNety sub;
  sub.SetReadOnly(true);
  errno = 0;
  if (!sub.Open(name)) {
    const int saved = errno;
    Unreadable(r, "sub-net", OpenFailure(sub.TakeErrors(), saved, "header"));
    return;
  }
  Readable(r, "sub-net");
  Field(r, "identity", "identity", Hex8(sub.Identity()));
  Field(r, "name", "name", sub.NetName());
  Field(r, "menuPath", "menu path", sub.MenuPath());
  Field(r, "created", "created", FormatIsoDate(sub.Created()));
  Field(r, "modified", "tree modification date", FormatIsoDate(sub.Modified()));
  Field(r, "netIdentity", "net identity", Hex8(sub.NetIdentity()));
  Field(r, "subBaseIdentity", "sub base identity", Hex8(sub.SubBaseIdentity()));
  Field(r, "orderKey", "order key", sub.OrderKey());
  Field(r, "totalVariations", "total variations", sub.TotalVariations());
  // Moves and the average length appear only when the sub-net counts games. The average also needs
  // variations, which avoids dividing by zero: for example, 1234 moves over 100 variations prints
  // "12.34".
  if (sub.TotalGames() > 0) {
    Field(r, "totalMoves", "total moves number", sub.TotalMoves());
    if (sub.TotalVariations() > 0) {
      const double average =
          static_cast<double>(sub.TotalMoves()) / static_cast<double>(sub.TotalVariations());
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "%.2f", average);
      Field(r, "averageVariationLength", "average variation length", average, buffer);
    }
  }
  // Zero selection bits reads as every record being selected. Otherwise the text gives the bit
  // count, its offset and its checksum.
  Field(r, "selectionBits", "selection bits", sub.SelectionBits(),
        sub.SelectionBits() == 0
            ? std::string("none (every record)")
            : std::to_string(sub.SelectionBits()) + " at " + std::to_string(sub.SelectionOffset()) +
                  ", crc " + Hex8(sub.SelectionCrc()));
  Field(r, "gameEndBits", "game-end bits", sub.GameEndBits(),
        sub.GameEndBits() == 0
            ? std::string("none")
            : std::to_string(sub.GameEndBits()) + " at " + std::to_string(sub.GameEndOffset()) +
                  ", crc " + Hex8(sub.GameEndCrc()));
  // Loading the bit fields is the only check of a sub-net beyond its open. The selected count is
  // shown only when the fields loaded and a selection exists.
  const bool fieldsOk = sub.LoadBitFields();
  if (fieldsOk && sub.Selection() != nullptr)
    Field(r, "selected", "selected records", sub.SelectedCount());
  Value(r, "bitFields", CheckText(fieldsOk));
  Checked(r, fieldsOk,
          {fieldsOk ? std::vector<std::string>{}
                    : std::vector<std::string>{"bit fields do not verify"}});
}

void ReportSubBase(const std::string& name, TInfoReport& r) {
  TSubBase sub;
  sub.SetReadOnly(true);
  errno = 0;
  if (!sub.Open(name)) {
    const int saved = errno;
    Unreadable(r, "sub base", OpenFailure(sub.TakeErrors(), saved, "header or bit field"));
    return;
  }
  Readable(r, "sub base");
  Field(r, "identity", "identity", Hex8(sub.Identity()));
  Field(r, "menuName", "menu name", sub.MenuName());
  Field(r, "created", "created", FormatIsoDate(sub.Created()));
  Field(r, "modified", "base modification date", FormatIsoDate(sub.Modified()));
  Field(r, "orderKey", "order key", sub.OrderKey());
  Field(r, "sourceFlags", "source flags", sub.SourceFlags(), Hex2(sub.SourceFlags()));
  Field(r, "hasMask", "game mask", sub.HasMask());
  // One row per part a sub base can draw from. Only the parts whose source flag is set are
  // reported, and a part with no bit field reads "all games".
  const struct {
    TSubBasePart part;
    std::uint8_t flag;
    const char* key;
    const char* label;
  } parts[] = {{spGame, sbGameBase, "gameBase", "game base"},
               {spUser, sbUserBase, "userBase", "user base"},
               {spVars, sbVarsBase, "varsBase", "variations base"}};
  for (const auto& p : parts) {
    if (!(sub.SourceFlags() & p.flag)) continue;
    const TBitsField* field = sub.Field(p.part);
    std::string text = "identity " + Hex8(sub.RecordedIdentity(p.part)) + ", count " +
                       std::to_string(sub.RecordedCount(p.part)) + ", ";
    text += field == nullptr ? std::string("all games")
                             : std::to_string(sub.BitCount(p.part)) + " bits at " +
                                   std::to_string(sub.FieldOffset(p.part)) + ", crc " +
                                   Hex8(sub.FieldCrc(p.part));
    Field(r, p.key, p.label,
          {{"identity", Hex8(sub.RecordedIdentity(p.part))},
           {"count", sub.RecordedCount(p.part)},
           {"bits", sub.BitCount(p.part)}},
          text);
  }
  // Once opened, a sub base is reported intact: its open already verified the header and bit
  // fields that OpenFailure names.
  Checked(r, true, {});
}

void ReportVarsBase(const std::string& name, TInfoReport& r) {
  // Any of the three files leads here, and the base is opened by its stem. For example, "Vars
  // Base/Vars.vim" opens "Vars Base/Vars".
  const std::string base = name.substr(0, name.size() - Extension(name).size());
  TVarsBase vars;
  vars.SetReadOnly(true);
  errno = 0;
  if (!vars.Open(base)) {
    const int saved = errno;
    Unreadable(r, "variations base", OpenFailure(vars.TakeErrors(), saved, "header"));
    return;
  }
  Readable(r, "variations base", "variations base (" + base + ".vpb, .vim, .vdm)");
  Field(r, "identity", "identity", Hex8(vars.Identity()));
  Field(r, "variationCount", "variations", vars.VariationCount());
  const TPosBaseCheck positions = CheckPositionBase(vars.Positions());
  Field(r, "positions", "start positions", positions.Positions);
  std::uint64_t bad = 0;
  std::vector<std::uint32_t> firstBad;
  // Every variation from 1 to the count is read. Each that fails is counted, and the first
  // kReportedBad numbers are kept.
  for (std::uint32_t n = 1; n <= vars.VariationCount(); ++n) {
    TVar v;
    if (vars.ReadVar(n, v)) continue;
    ++bad;
    if (firstBad.size() < kReportedBad) firstBad.push_back(n);
  }
  vars.TakeErrors();
  const TVarsIndexCheck index = CheckVarsIndex(vars, kReportedBad);
  Value(r, "badVariations", bad);
  Value(r, "firstBad", firstBad);
  Value(r, "positionStore", CheckText(positions.Ok()));
  Value(r, "index",
        {{"badRecords", index.badRecords},
         {"chained", index.chained},
         {"badChains", index.badChains},
         {"dataBytes", index.dataBytes},
         {"dataSize", index.dataSize},
         {"status", CheckText(index.Ok())}});
  // One verdict for each of the index, the position store and the variations; the
  // variations' "ok" is left out when only the index failed.
  std::vector<std::vector<std::string>> verdicts;
  // This gives one verdict per failing part. For example, if only the index fails, just its
  // verdict is shown. If everything passes, a single empty verdict prints "ok".
  if (!index.Ok()) {
    std::string text =
        "the index does not match the other files: " + std::to_string(index.badRecords) +
        " bad index records, " + std::to_string(index.chained) + " of " +
        std::to_string(index.variations) + " variations in the chains of .vpb";
    if (index.badChains != 0) text += ", " + std::to_string(index.badChains) + " broken chains";
    // A gap between the bytes the index names and the size of the data file is also shown, as "x
    // of y bytes".
    if (index.dataBytes != index.dataSize)
      text += ", " + std::to_string(index.dataBytes) + " of " + std::to_string(index.dataSize) +
              " bytes of .vdm named (a short .vim?)";
    verdicts.push_back({text});
  }
  if (!positions.Ok()) verdicts.push_back({"position store does not verify"});
  if (bad != 0)
    verdicts.push_back({BadRecords(bad, firstBad, true)});
  else if (!positions.Ok() || index.Ok())
    verdicts.push_back({});
  Checked(r, bad == 0 && positions.Ok() && index.Ok(), std::move(verdicts));
}

// A sort index: its key elements, entries, the sub base it belongs to, and every trie node
// checked.
void ReportSortIndex(const std::string& name, TInfoReport& r) {
  TBaseSorting index;
  index.SetReadOnly(true);
  errno = 0;
  if (!index.Open(name)) {
    const int saved = errno;
    Unreadable(r, "sort index",
               OpenFailure(index.TakeErrors(), saved, "header or name", eoSortIndex));
    return;
  }
  Readable(r, "sort index");
  Field(r, "name", "name", index.Name());
  Field(r, "created", "created", FormatIsoDate(index.Created()));
  Field(r, "modified", "modified", FormatIsoDate(index.Modified()));
  json elements = json::array();
  std::string elementText;
  // Key elements end at the first empty element or after kSortKeyElements of them.
  for (std::uint32_t i = 0; i < kSortKeyElements && index.KeyElement(i) != GI_Empty; ++i) {
    const TGameInfoElement e = index.KeyElement(i);
    // An element past the known range, or one with no name, shows as "element N", so a damaged
    // header still prints.
    const std::string& shown = e < kGameInfoElementCount && !ElementName(e).empty()
                                   ? ElementName(e)
                                   : "element " + std::to_string(e);
    elements.push_back(shown);
    elementText += (i ? ", " : "") + shown;
  }
  Field(r, "keyElements", "key elements", elements, elementText.empty() ? "none" : elementText);
  Field(r, "entryCount", "entries", index.EntryCount());
  Field(r, "subBaseIdentity", "sub base identity", Hex8(index.SubBaseIdentity()));
  Field(r, "orderKey", "order key", index.OrderKey());
  const TTrieCheck check = index.CheckTrie();
  Field(r, "trieNodes", "trie nodes", check.nodes);
  Value(r, "badNodes", check.badNodes);
  Value(r, "badRanges", check.badRanges);

  // The entries against the sub base they belong to when the home holds it (bound to its
  // variations base), else against the identifiers any sub base can have.
  const std::string home = HomeOf(name);
  std::vector<std::string> subBases;
  if (!home.empty()) FindFiles(home + kSubBaseDir, "*.sbs", true, subBases);
  TVarsBase vars;
  vars.SetReadOnly(true);
  // Each of the variations base and game base is opened if present. If one fails to open it stays
  // inactive and is passed to Bind as nullptr.
  if (!home.empty()) vars.Open(home + "Vars Base/Vars");
  TGameBase games;
  if (!home.empty()) games.Open(home + HomeFile(kGameBaseDir, "Games"));
  std::unique_ptr<TSubBase> subBase;
  for (const std::string& file : subBases) {
    auto sub = std::make_unique<TSubBase>();
    sub->SetReadOnly(true);
    // The sub base used is the first whose identity matches the index and which binds to what the
    // home holds. Without one, CheckEntries gets nullptr and checks only the identifier ranges, as
    // the field says.
    if (sub->Open(file) && sub->Identity() == index.SubBaseIdentity() &&
        sub->Bind(games.Active() ? &games : nullptr, nullptr, vars.Active() ? &vars : nullptr)) {
      subBase = std::move(sub);
      break;
    }
  }
  const TEntryCheck entries = index.CheckEntries(subBase.get(), kReportedBad);
  const std::string against =
      subBase != nullptr ? "the games of " + subBase->FileName() : "the identifier ranges";
  Field(r, "entriesCheckedAgainst", "entries checked against", against);
  Value(r, "badEntries", entries.badEntries);
  Value(r, "firstBadEntries", entries.firstBad);
  std::vector<std::string> problems;
  if (!check.Ok())
    problems.push_back(std::to_string(check.badNodes) + " bad trie nodes, " +
                       std::to_string(check.badRanges) + " bad entry ranges" +
                       (check.truncated ? ", walk stopped at its node limit" : ""));
  if (!entries.Ok()) {
    std::string text =
        std::to_string(entries.badEntries) + " entries that name no game or a game twice (first:";
    for (std::size_t i = 0; i < entries.firstBad.size(); ++i)
      text += (i ? ", " : " ") + std::to_string(entries.firstBad[i]);
    problems.push_back(text + ")");
  }
  Checked(r, check.Ok() && entries.Ok(), {problems});
}

// Texts from a file go to a terminal: control characters and backslashes are escaped.
std::string Printable(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto u = static_cast<unsigned char>(c);
    const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0u;
    if (u == 0xC2 && next >= 0x80 && next < 0xA0) {  // C1 controls (U+0080 to U+009F)
      out += "\\u00" + Hex2(next);
      ++i;
    } else if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else if (u < 0x20 || u == 0x7F)
      out += "\\x" + Hex2(u);
    else
      out += c;
  }
  return out;
}

std::string LanguageName(TLanguage language) {
  // A linear search of the language table; a language it does not hold reads "Unknown".
  for (const TLangInfo& info : LanguageTable())
    if (info.LangID == language) return info.Name;
  return "Unknown";
}

// The two files of a string base: ".ltr" pairs with ".lid", everything else with ".sid".
struct TStringBaseNames {
  std::string holderExt, tagExt, tagFile;
};
// A ".ltr" or ".lid" name selects the letter pair; any other name selects ".str" and ".sid". A
// holder file given under another extension keeps it, so "a.xyz" uses ".xyz" with tag file
// "a.sid". A given tag file keeps the default holder extension, so "a.lid" pairs with ".ltr".
TStringBaseNames StringBaseNames(const std::string& name, bool givenTagFile) {
  const std::string ext = Extension(name);
  const bool letters = ext == ".ltr" || ext == ".lid";
  TStringBaseNames n;
  n.holderExt = letters ? ".ltr" : ".str";
  n.tagExt = letters ? ".lid" : ".sid";
  if (!givenTagFile && ext != n.holderExt) n.holderExt = ext.empty() ? n.holderExt : ext;
  n.tagFile = ChangeFileExt(name, n.tagExt);
  return n;
}

// ID 0 is never used, so its tag entry stays empty; anything there is damage, though no read
// meets it.
bool UnusedEntryEmpty(TStringBase& base) {
  // A tag file with no entries has no entry 0 to be non-empty.
  if (base.TagFile().EntryCount() == 0) return true;
  TStringTagEntry entry;
  return base.TagFile().ReadEntry(0, entry) && entry.Length == 0 && entry.Unit == 0;
}

void ReportStringBase(const std::string& name, bool givenTagFile, bool dump, TInfoReport& r) {
  const TStringBaseNames names = StringBaseNames(name, givenTagFile);
  TStringBase base;
  base.SetReadOnly(true);
  base.SetCheckOverlaps(true);
  base.SetHolderExt(names.holderExt);
  base.SetTagExt(names.tagExt);
  errno = 0;
  if (!base.Open(name)) {
    const int saved = errno;
    const std::uint32_t errors = base.TakeErrors();
    std::string why;
    // Missing files are named first. Otherwise ErrOpenFailed is masked out, so that OpenFailure
    // words the remaining checksum or format bits, or falls back to errno when none are left.
    if (!FileExists(base.FileName()))
      why = "cannot open: the holder file " + base.FileName() + " is missing";
    else if (!FileExists(names.tagFile))
      why = "cannot open: the tag file " + names.tagFile + " is missing";
    else
      why = OpenFailure(errors & ~ErrOpenFailed, saved, "header or free chain", eoStringBase);
    Unreadable(r, "string base", why);
    return;
  }
  TStringHolderFile& holder = base.HolderFile();
  Readable(r, "string base");
  Field(r, "holderFile", "holder file", base.FileName());
  Field(r, "tagFile", "tag file", names.tagFile);
  Field(r, "created", "created", FormatIsoDateTime(holder.CreatedTime));
  Field(r, "lastSaved", "last saved", FormatIsoDateTime(holder.LastSaved));
  Field(r, "stringCount", "string count", base.StringCount());
  Field(r, "maxID", "max ID", base.MaxID());
  const auto freeList = base.FreeList();
  json freeBlocks = json::array();
  for (const TStringFreeBlock& b : freeList)
    freeBlocks.push_back({{"unit", b.Unit}, {"length", b.Length}});
  Field(r, "freeBlocks", "free blocks", freeBlocks, std::to_string(freeList.size()));

  // Every record with its two checksums, stored and computed.
  json records = json::array();
  std::uint64_t bad = 0, used = 0;
  std::vector<std::uint32_t> firstBad;
  // Every bad record is counted, but only the first kReportedBad units are listed.
  auto badAt = [&](std::uint32_t unit) {
    ++bad;
    if (firstBad.size() < kReportedBad) firstBad.push_back(unit);
  };
  Line(r, "records:");
  base.ForEachRecord([&](const TStringRecordInfo& rec) {
    json j = {{"unit", rec.Unit},
              {"length", rec.Head.Length},
              {"headerChecksum", Hex4(rec.StoredHeadCheck)},
              {"headerOk", rec.HeadOk}};
    std::string line = "  unit " + std::to_string(rec.Unit) + ": ";
    const std::string headCheck = "header checksum " + Hex4(rec.StoredHeadCheck);
    // A damaged header is reported either as a checksum that matches while its data does not, or
    // as stored against computed. The walk continues at the next sound record.
    if (!rec.HeadOk) {
      j["state"] = "damaged";
      j["computedHeaderChecksum"] = Hex4(rec.HeadCheck);
      line += "damaged, " + headCheck +
              (rec.StoredHeadCheck == rec.HeadCheck ? " ok but data mismatch"
                                                    : " (computed " + Hex4(rec.HeadCheck) + ")") +
              "; skipped to the next sound record";
      badAt(rec.Unit);
    } else if (rec.Free) {
      j["state"] = "free";
      j["next"] = rec.Head.Link;
      line += "free, length " + std::to_string(rec.Head.Length) + ", next " +
              std::to_string(rec.Head.Link) + ", " + headCheck + " ok";
    } else {
      ++used;
      j["state"] = "used";
      j["id"] = rec.Head.Link;
      j["dataChecksum"] = Hex4(rec.StoredDataCheck);
      j["dataOk"] = rec.DataOk;
      j["indexed"] = rec.Indexed;
      line += "id " + std::to_string(rec.Head.Link) + ", length " +
              std::to_string(rec.Head.Length) + ", " + headCheck + " ok, data checksum " +
              Hex4(rec.StoredDataCheck);
      if (rec.DataOk) {
        line += " ok";
      } else {
        j["computedDataChecksum"] = Hex4(rec.DataCheck);
        line += " (computed " + Hex4(rec.DataCheck) + ")";
      }
      if (!rec.Indexed) line += ", not in the tag file";
      // A used record is bad if its data checksum fails or no tag entry leads to it.
      if (!rec.DataOk || !rec.Indexed) badAt(rec.Unit);
    }
    records.push_back(std::move(j));
    Line(r, line);
  });
  Value(r, "records", std::move(records));

  // Every tag entry the tag file holds must lead to its record; with --dump, the texts.
  json strings = json::array();
  std::vector<std::uint32_t> badIds;
  const std::uint32_t entries = base.TagFile().EntryCount();
  // Errors left by the record walk are cleared first, so the first ID read is judged only by its
  // own errors.
  base.TakeErrors();
  for (std::uint32_t id = 1; id < entries; ++id) {
    TStringSet set;
    base.Read(id, set);
    // Each ID's errors are taken right after its read. Only the first kReportedBad bad IDs are
    // kept, which still makes the list non-empty for any failure.
    if (base.TakeErrors() != 0 && badIds.size() < kReportedBad) badIds.push_back(id);
    // Without --dump, the texts are not collected. An ID with an empty set lists nothing even with
    // --dump.
    if (!dump || set.Empty()) continue;
    json texts = json::array();
    Line(r, "id " + std::to_string(id) + ":");
    for (int i = 0; i < set.Count(); ++i) {
      const TLangText e = set.GetEntry(i);
      const std::string utf8 = ToUtf8(e.Language, e.Text);
      texts.push_back(
          {{"language", e.Language}, {"name", LanguageName(e.Language)}, {"text", utf8}});
      Line(r, "  " + std::to_string(e.Language) + " " + LanguageName(e.Language) + ": " +
                  Printable(utf8));
    }
    strings.push_back({{"id", id}, {"texts", std::move(texts)}});
  }
  if (dump) Value(r, "strings", std::move(strings));
  // A negative string count fails, and otherwise the count must equal the number of used records.
  // For example, a count of 5 with 4 used records reports "(4)".
  const bool countOk = used == static_cast<std::uint64_t>(std::max(base.StringCount(), 0)) &&
                       base.StringCount() >= 0;
  const bool firstEntryOk = UnusedEntryEmpty(base);
  Value(r, "badRecords", bad);
  Value(r, "firstBad", firstBad);
  Value(r, "badIds", badIds);
  Value(r, "countMatches", countOk);
  std::vector<std::string> problems;
  if (bad != 0) problems.push_back(BadRecords(bad, firstBad, true, "first units"));
  if (!badIds.empty()) {
    std::string text = "tag entries that lead nowhere or to damaged texts (IDs:";
    for (std::size_t i = 0; i < badIds.size(); ++i)
      text += (i ? ", " : " ") + std::to_string(badIds[i]);
    problems.push_back(text + ")");
  }
  if (!countOk)
    problems.push_back("string count does not match the records (" + std::to_string(used) + ")");
  if (!firstEntryOk) problems.push_back("tag entry 0 is not empty (ID 0 is never used)");
  const bool intact = bad == 0 && badIds.empty() && countOk && firstEntryOk;
  // The problem list is passed only when the base is not intact, so an intact base always reads
  // "ok".
  Checked(r, intact, {intact ? std::vector<std::string>{} : problems});
}

// ---------------------------------------------------------------------------------------------
// Position base

std::string RegionText(TRegionWord region) {
  return "kind " + std::to_string(RegionKind(region)) + ", " + std::to_string(RegionWidth(region)) +
         " x " + std::to_string(RegionHeight(region));
}

std::string PointText(TMoveWord move) {
  // A pass still shows its colour, as "B pass" or "W pass".
  if (IsNoMove(move)) return std::string(move & kWhiteBit ? "W" : "B") + " pass";
  std::string s = std::string(move & kWhiteBit ? "W" : "B") + " " + std::to_string(MoveX(move)) +
                  "," + std::to_string(MoveY(move));
  // Flags follow the coordinates, for example "W 3,15 ladder".
  if (move & kLadderFlag) s += " ladder";
  if (move & kTenukiFlag) s += " tenuki";
  return s;
}

// The string set of an ID as (language, text) pairs.
json StringSetJson(TStringBase& base, std::uint32_t id, std::string& text) {
  // Appends to the caller's `text` with " | " between the texts, in the form "language: text". The
  // texts are made printable for the terminal, while the JSON keeps the UTF-8 as it is.
  json entries = json::array();
  TStringSet set;
  base.Read(id, set);
  for (int i = 0; i < set.Count(); ++i) {
    const TLangText e = set.GetEntry(i);
    const std::string utf8 = ToUtf8(e.Language, e.Text);
    entries.push_back({{"language", e.Language}, {"text", utf8}});
    text += (i ? " | " : "") + std::to_string(e.Language) + ": " + Printable(utf8);
  }
  return entries;
}

// One string base of a position base: its counts and the checksums of every record.
void ReportPosStrings(TStringBase& base, const std::string& key, const std::string& label,
                      const std::string& name, TInfoReport& r, bool& intact) {
  // Called once for the comment base and once for the letter base with the position base's own
  // name; the two differ only by the extensions the caller set on `base`.
  json f = json::object();
  base.SetReadOnly(true);
  errno = 0;
  if (!base.Open(name)) {
    const int saved = errno;
    const std::string why = OpenFailure(base.TakeErrors() & ~ErrOpenFailed, saved,
                                        "header or free chain", eoStringBase);
    f["status"] = "unreadable";
    f["error"] = why;
    Field(r, key, label, f, "unreadable: " + why);
    intact = false;
    return;
  }
  std::uint64_t records = 0, freeBlocks = 0, bad = 0, unindexed = 0;
  base.ForEachRecord([&](const TStringRecordInfo& info) {
    // A free block is bad only by its header. A used record is bad by its header or data, and is
    // counted as unindexed only when it is otherwise sound, so no record is counted twice.
    if (info.Free) {
      ++freeBlocks;
      bad += info.HeadOk ? 0 : 1;
    } else {
      ++records;
      bad += info.HeadOk && info.DataOk ? 0 : 1;
      unindexed += info.HeadOk && info.DataOk && !info.Indexed ? 1 : 0;
    }
  });
  // The tag file must lead every sound record's ID to it, and its entries must be whole: a
  // tag file of another save (a kill between the renames of the two files) makes every text
  // unreadable.
  std::uint64_t badEntries = 0;
  const std::uint32_t entries = base.TagFile().EntryCount();
  // Every tag entry from 1 up must read, and entry 0 must be empty. Each failure adds to the bad
  // count.
  for (std::uint32_t id = 1; id < entries; ++id) {
    TStringTagEntry entry;
    if (!base.TagFile().ReadEntry(id, entry)) ++badEntries;
  }
  if (!UnusedEntryEmpty(base)) ++badEntries;
  bad += unindexed + badEntries;
  // Errors raised during the walk and the entry reads also mark the base as corrupt.
  const bool ok = bad == 0 && base.TakeErrors() == 0;
  // `intact` is shared across both calls, so a failure in either string base keeps it false.
  intact = intact && ok;
  f = {{"file", base.FileName()},        {"strings", base.StringCount()},
       {"maxId", base.MaxID()},          {"records", records},
       {"freeBlocks", freeBlocks},       {"badRecords", bad},
       {"status", ok ? "ok" : "corrupt"}};
  Field(r, key, label, f,
        std::to_string(base.StringCount()) + " strings, max ID " + std::to_string(base.MaxID()) +
            ", " + std::to_string(freeBlocks) + " free blocks, " +
            (ok ? "ok" : "corrupt: " + std::to_string(bad) + " bad records"));
}

// Every stored position as a diagram with its moves, their annotations and comment texts.
void DumpPositions(TCustomPositionBase& pos, TStringBase* comments, TInfoReport& r) {
  json list = json::array();
  // Each record prints a header line, then its diagram, then one line per move. An undecodable
  // position is recorded with an error, and its moves are skipped.
  ForEachPosition(pos, [&](const TPosTable& t, const TPosRecord& record) {
    TMatrix m;
    TRegionWord region = 0;
    json item = {{"record", record.Index}, {"region", RegionText(t.Region)}};
    Line(r, "position at word " + std::to_string(record.Index) + ", region " +
                RegionText(t.Region) + ":");
    if (!DecodePosition(record.Position, m, region)) {
      item["error"] = "position does not decode";
      Line(r, "  (position does not decode)");
      list.push_back(std::move(item));
      return;
    }
    const std::string diagram = FormatDiagram(m, RegionWidth(region), RegionHeight(region));
    item["diagram"] = diagram;
    std::size_t from = 0;
    // The diagram is split at each '\n' and indented, with the last line taken up to npos. For
    // example, "ab\ncd" gives "  ab" and "  cd".
    while (from < diagram.size()) {
      const auto nl = diagram.find('\n', from);
      Line(r, "  " + diagram.substr(from, nl - from));
      if (nl == std::string::npos) break;
      from = nl + 1;
    }
    TPosMoves moves;
    json movesJson = json::array();
    // Data that does not decode as moves goes into the JSON as raw bytes, and the text gives only
    // its size.
    if (!DecodePosMoves(record.Data, moves)) {
      item["data"] = record.Data;
      Line(r, "  data of " + std::to_string(record.Data.size()) + " bytes (not a list of moves)");
    }
    for (const auto& mv : moves) {
      // The annotation packs two values in base 13: 40 gives move annotation 3 (40 / 13) and
      // position annotation 1 (40 % 13).
      std::string line = "  move " + PointText(mv.Move) + ", annotation " +
                         std::to_string(mv.Annotation / 13) + "/" +
                         std::to_string(mv.Annotation % 13) + ", flags " + Hex2(mv.Flags);
      json mj = {{"move", PointText(mv.Move)},
                 {"moveAnnotation", mv.Annotation / 13},
                 {"positionAnnotation", mv.Annotation % 13},
                 {"flags", mv.Flags},
                 {"comment", mv.Comment}};
      // A comment number of 0 adds nothing. Texts are looked up only when the comment base is
      // open; otherwise only the number is shown.
      if (mv.Comment != 0) {
        std::string text;
        if (comments != nullptr) mj["commentTexts"] = StringSetJson(*comments, mv.Comment, text);
        line += ", comment " + std::to_string(mv.Comment) + (text.empty() ? "" : ": " + text);
      }
      Line(r, line);
      movesJson.push_back(std::move(mj));
    }
    item["moves"] = std::move(movesJson);
    list.push_back(std::move(item));
  });
  Value(r, "positions", std::move(list));
}

void ReportPositionBase(const std::string& name, TInfoReport& r, bool dump) {
  // A save that stopped after its commit record was written leaves a set that is partly
  // renamed: its files are new in all but name, and checking them would report a mix.
  const std::string record = TPositionBase::CommitRecord(name);
  // A commit record that is present makes the report pending before any file of the set is opened.
  // The status is set directly, and Checked is never called.
  if (!ReadCommitRecord(record).empty()) {
    Readable(r, "position base");
    Field(r, "commitRecord", "commit record", record);
    r.Status = TInfoStatus::Pending;
    r.Error = "an interrupted save is pending; the next open for writing completes it";
    return;
  }
  TCustomPositionBase pos;
  pos.SetSignature(kPositionBaseSignature);
  pos.SetReadOnly(true);
  errno = 0;
  if (!pos.Open(name)) {
    const int saved = errno;
    Unreadable(r, "position base", OpenFailure(pos.TakeErrors(), saved, "header"));
    return;
  }
  pos.TakeErrors();  // what the open found is reported by the check below
  Readable(r, "position base");
  const TPosHeader& h = pos.Header();
  Field(r, "created", "created", FormatIsoDateTime(h.Created));
  Field(r, "modified", "modified", FormatIsoDateTime(h.Modified));
  // The header checksum is shown as its low 16 bits, the last four of eight hex digits, so
  // 0x0000ABCD shows "ABCD".
  Field(r, "headerCrc", "header checksum",
        {{"stored", Hex8(h.HeaderCrc).substr(4)}, {"ok", pos.HeaderIntact()}},
        Hex8(h.HeaderCrc).substr(4) + (pos.HeaderIntact() ? " ok" : " mismatch"));

  const TPosBaseCheck check = CheckPositionBase(pos);
  json tables = json::array();
  // Each checked table finds its bucket checksum in the loaded table with the same index. If none
  // matches, the value shown is 0.
  for (const auto& t : check.Tables) {
    std::uint32_t crc = 0;
    for (const auto& loaded : pos.Tables())
      if (loaded.Index == t.Index) crc = loaded.Crc;
    tables.push_back({{"region", RegionText(t.Region)},
                      {"record", t.Index},
                      {"positions", t.Positions},
                      {"tagLists", t.TagLists},
                      {"badRecords", t.BadRecords},
                      {"bucketCrc", Hex8(crc)},
                      {"bucketCrcOk", !t.Damaged}});
    Line(r, "table " + RegionText(t.Region) + ": " + std::to_string(t.Positions) + " positions, " +
                std::to_string(t.TagLists) + " tag lists, buckets " + Hex8(crc) +
                (t.Damaged ? " mismatch" : " ok") +
                (t.BadRecords ? ", " + std::to_string(t.BadRecords) + " bad records" : ""));
  }
  Value(r, "tables", std::move(tables));
  Field(r, "positionCount", "positions stored", check.Positions);
  Field(r, "freeBlocks", "free blocks", {{"count", check.FreeBlocks}, {"bytes", check.FreeBytes}},
        std::to_string(check.FreeBlocks) + " (" + std::to_string(check.FreeBytes) + " bytes)");
  if (!check.ChainsOk) Line(r, "a table or free chain is broken");
  Value(r, "chainsOk", check.ChainsOk);

  bool stringsIntact = true;
  TStringBase comments, letters;
  letters.SetHolderExt(".ltr");
  letters.SetBackupExt(".lbk");
  letters.SetTagExt(".lid");
  // Both string bases are reported even if the first fails, so the report shows the state of each.
  ReportPosStrings(comments, "commentBase", "comment base", name, r, stringsIntact);
  ReportPosStrings(letters, "letterBase", "letter base", name, r, stringsIntact);
  if (dump) DumpPositions(pos, comments.Active() ? &comments : nullptr, r);

  // Comments a damaged comment base cannot give are already told as its damage.
  const TPosCommentCheck named =
      stringsIntact ? CheckCommentNumbers(pos, comments) : TPosCommentCheck{};
  const std::uint64_t missing = named.Missing;
  const std::string missingText =
      std::to_string(missing) +
      " moves name comments the comment base lacks (first: " + std::to_string(named.FirstMissing) +
      ")";
  Value(r, "missingComments", missing);
  if (missing != 0) Line(r, missingText);

  const bool intact = check.Ok() && stringsIntact && missing == 0;
  std::vector<std::string> problems;
  // Bad records take precedence over string base damage, so only one of the two is named. Missing
  // comments are added in either case.
  if (!check.Ok())
    problems.push_back(std::to_string(check.BadRecords) + " bad records");
  else if (!stringsIntact)
    problems.push_back("a string base is damaged");
  if (missing != 0) problems.push_back(missingText);
  Checked(r, intact, {problems});
}

// ---------------------------------------------------------------------------------------------
// Game base and game lists

// Every game of a game base read back, with its texts from the string base of the same name.
void ReportGameBase(const std::string& name, TInfoReport& r) {
  TGameBase base;
  // A game base is opened by its stem: the four characters of ".kgb" are cut, so "Games.kgb" opens
  // "Games". Any other extension is reported unreadable without opening anything.
  const std::string stem =
      Extension(name) == kGameBaseExt ? name.substr(0, name.size() - 4) : std::string(name);
  errno = 0;
  if (Extension(name) != kGameBaseExt || !base.Open(stem)) {
    const int saved = errno;
    Unreadable(
        r, "game base",
        Extension(name) != kGameBaseExt
            ? std::string("a game base is read by its \".kgb\" name")
            : OpenFailure(base.TakeErrors() & ~ErrOpenFailed, saved, "header or string base"));
    return;
  }
  Readable(r, "game base");
  Field(r, "identity", "identity", Hex8(base.Identity()));
  Field(r, "created", "created", FormatIsoDate(base.Created()));
  Field(r, "modified", "modified", FormatIsoDate(base.Modified()));
  Field(r, "gameCount", "games", base.GameCount());
  const TGameBaseCheck check = CheckGameBase(base, kReportedBad);
  Value(r, "badGames", check.badGames);
  Value(r, "firstBad", check.firstBad);
  std::vector<std::string> problems;
  if (!check.Ok()) {
    std::string text =
        std::to_string(check.badGames) + " games whose record, moves or texts do not read (first:";
    for (std::size_t i = 0; i < check.firstBad.size(); ++i)
      text += (i ? ", " : " ") + std::to_string(check.firstBad[i]);
    problems.push_back(text + ")");
  }
  Checked(r, check.Ok(), {problems});
}

// Every list and position entry of a game lists file, against the net and the game base of
// the home it lies in when they are there.
void ReportGameLists(const std::string& name, TInfoReport& r) {
  TGameLists lists;
  errno = 0;
  if (!lists.Open(name)) {
    const int saved = errno;
    Unreadable(r, "game lists", OpenFailure(lists.TakeErrors(), saved, "header"));
    return;
  }
  Readable(r, "game lists");
  Field(r, "identity", "identity", Hex8(lists.Identity()));
  Field(r, "recordCount", "records", lists.RecordCount());
  Field(r, "positionCount", "positions", lists.PositionCount());
  Field(r, "netIdentity", "net identity", Hex8(lists.NetIdentity()));
  Field(r, "gameBaseIdentity", "game base identity", Hex8(lists.GameBaseIdentity()));
  const std::string home = HomeOf(name);
  std::vector<std::string> nets;
  if (!home.empty()) FindFiles(home + kNetDir, "*.net", true, nets);
  std::string netText =
      nets.empty() ? "not checked (no net beside it)" : "matches no net beside it";
  // With no nets there is nothing to compare, so the net check passes. A net with a matching
  // identity passes only if its node count equals the record count. Nets that exist but match none
  // fail.
  bool netOk = nets.empty();
  for (const std::string& file : nets) {
    TNetyFile net;
    net.SetReadOnly(true);
    if (net.Open(file) && net.Identity() == lists.NetIdentity()) {
      netOk = net.NodeCount() == lists.RecordCount();
      netText = "belongs to " + file + (netOk ? "" : " (record count differs from its nodes)");
      break;
    }
  }
  Field(r, "net", "net", netText);
  TGameBase games;
  if (!home.empty()) games.Open(home + HomeFile(kGameBaseDir, "Games"));
  // With no readable game base the identity check passes. The game count is passed to Check only
  // when the game base matches; otherwise 0 is passed.
  const bool gamesOk = !games.Active() || games.Identity() == lists.GameBaseIdentity();
  Field(r, "gameBase", "game base",
        !games.Active() ? std::string("not checked (no readable game base in the home)")
        : gamesOk       ? "belongs to " + games.FileName()
                        : std::string("identity differs from ") + games.FileName());
  const TGameListsCheck check = lists.Check(gamesOk ? games.GameCount() : 0, kReportedBad);
  Value(r, "badRecords", check.badRecords);
  Value(r, "firstBad", check.firstBad);
  Value(r, "badPositions", check.badPositions);
  Value(r, "netOk", netOk);
  Value(r, "gameBaseOk", gamesOk);
  std::vector<std::string> problems;
  if (check.badRecords != 0) problems.push_back(BadRecords(check.badRecords, check.firstBad, true));
  if (check.badPositions != 0)
    problems.push_back(std::to_string(check.badPositions) +
                       " position entries damaged, unsorted or naming no record");
  if (!netOk) problems.push_back("its net identity names no net of the home with its records");
  if (!gamesOk) problems.push_back("its game base identity is not the home's game base");
  Checked(r, check.Ok() && netOk && gamesOk, {problems});
}

TInfoReport ReportFile(const std::string& name, bool dump) {
  TInfoReport r;
  r.File = name;
  // The file is opened only to read its first four bytes, which are taken as a little-endian
  // signature, and is closed before the report of its kind opens it again.
  const TFileHandle fd =
      OpenFile(name, TFileAccess::faRead, TFileCreation::fcOpenExisting, TFileShare::fsShareRead);
  if (fd == kInvalidHandle) {
    Unreadable(r, "unknown", std::string("cannot open: ") + std::strerror(errno));
    return r;
  }
  std::uint8_t sig[4] = {};
  const bool haveSig = ReadAt(fd, sig, 4, 0);
  CloseFile(fd);
  const std::uint32_t signature = LoadLE32(sig);
  // Signatures are tested first. The ".stc" extension is tried only when none matches, including
  // when the file is shorter than four bytes.
  if (haveSig && signature == kNetSignature)
    ReportNet(name, r);
  else if (haveSig && signature == kSubNetSignature)
    ReportSubNet(name, r);
  else if (haveSig && signature == kSubBaseSignature)
    ReportSubBase(name, r);
  else if (haveSig && (signature == kPosVarsSignature || signature == kVarsInfoSignature ||
                       signature == kVarsDataSignature))
    ReportVarsBase(name, r);
  else if (haveSig && signature == kSortIndexSignature)
    ReportSortIndex(name, r);
  else if (haveSig && signature == kPositionBaseSignature)
    ReportPositionBase(name, r, dump);
  else if (haveSig && signature == kGameBaseSignature)
    ReportGameBase(name, r);
  else if (haveSig && signature == kGameListSignature)
    ReportGameLists(name, r);
  else if (haveSig && (signature == kStringHolderSignature || signature == kStringTagSignature))
    ReportStringBase(name, signature == kStringTagSignature, dump, r);
  else if (Extension(name) == ".stc")
    ReportStatistic(name, r, dump);
  else
    Unreadable(r, "unknown", "unknown file format");
  return r;
}

// Every file is reported even after one fails. The exit status is kExitCheckFailed unless every
// report is Ok, so pending and unreadable files fail it too.
int RunInfo(const ToolIo& io, const std::vector<std::string>& files, bool asJson, bool dump) {
  bool allIntact = true;
  json all = json::array();
  for (const auto& name : files) {
    const TInfoReport r = ReportFile(name, dump);
    allIntact = allIntact && r.Status == TInfoStatus::Ok;
    if (asJson)
      all.push_back(ToJson(r));
    else
      WriteText(io.out, r);
  }
  // Descriptions are byte strings in their language's code page: invalid UTF-8 is replaced
  // rather than failing the whole report.
  if (asJson) io.out << all.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
  return allIntact ? kExitOk : kExitCheckFailed;
}

}  // namespace

void AddInfoCommand(CLI::App& app, ToolContext& ctx) {
  auto* cmd = app.add_subcommand(
      "info", "Show the kind and header of database files and check every record and link");
  // The option values live in shared pointers, which the callbacks copy, so they outlive this
  // function until ctx.run has run.
  auto files = std::make_shared<std::vector<std::string>>();
  auto asJson = std::make_shared<bool>(false);
  auto dump = std::make_shared<bool>(false);
  cmd->add_option("FILE", *files,
                  "Database files (.net, .stc, .str/.sid, .ltr/.lid, .pos, .sns, .sbs, "
                  ".vpb/.vim/.vdm, .sbx, "
                  ".kgb, .ngl)")
      ->required();
  cmd->add_flag("--json", *asJson, "Write the report as JSON");
  cmd->add_flag("--dump", *dump,
                "Also print every text of a string base, every position of a position base, or "
                "every record of a statistic");
  cmd->callback([&ctx, files, asJson, dump] {
    ctx.run = [&ctx, files, asJson, dump] { return RunInfo(ctx.io, *files, *asJson, *dump); };
  });
}

}  // namespace kessaro::tool
