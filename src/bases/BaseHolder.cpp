/*
 * Loads the program's databases from a set of configured folders (game base, position base,
 * variations base, sort indexes, nets, statistics, sub bases and sub-nets) and binds them
 * together. Each Set…Dir method reloads one kind only when its folder text changes. It first
 * forgets that kind's damage entries, reports files that exist but do not open, and marks the
 * holder changed. Analyze then builds the built-in sub bases, drops duplicates, attaches each
 * sub-net to its net, sub base and statistic, picks the fuseki and joseki sub-nets and regroups
 * sort indexes per sub base. The pointer lists it fills are non-owning views of the owned objects
 * and are cleared by ForgetBindings whenever those objects are replaced. BuildMenu turns the bound
 * result into a menu tree, and the folder settings are read from and written to a registry key.
 */
#include "bases/BaseHolder.h"

#include "bases/BaseSorting.h"
#include "bases/DatabaseBuilder.h"
#include "bases/HomeFolders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <set>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/Registry.h"
#include "platform/UserHome.h"

namespace kessaro {
namespace {

// Lowers byte by byte with the C locale's tolower; the cast to unsigned char keeps bytes above 127
// from reaching tolower as negative values.
std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Case-insensitive order; names that differ only in case stay apart (this file system keeps
// them apart), ordered by their bytes.
bool PathLess(const std::string& a, const std::string& b) {
  // Example: "b" against "A" compares "b" with "a", so "A" sorts first; "a" against "A" lowers to
  // equal strings, so byte order puts "A" (0x41) before "a" (0x61).
  const std::string la = Lower(a), lb = Lower(b);
  return la != lb ? la < lb : a < b;
}

// Empty parts are kept: "a;;b" gives "a", "", "b", a trailing ";" gives an empty last part, and an
// empty text gives one empty part.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(';', from);
    parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

std::string WithSlash(const std::string& dir) {
  // An empty folder stays empty, so a name joined to it stays relative (for example "" + "Games"
  // gives "Games").
  if (dir.empty()) return dir;
  return dir.back() == '/' ? dir : dir + "/";
}

// The directory part of a menu path ("A\\B\\Item": "A", "B") and its last component.
void SplitMenuPath(const std::string& path, std::vector<std::string>& dirs, std::string& name) {
  // A path without a backslash gives no folders and the whole path as name; a trailing backslash
  // gives an empty name.
  dirs.clear();
  std::size_t from = 0;
  for (std::size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', from)) {
    dirs.push_back(path.substr(from, at - from));
    from = at + 1;
  }
  name = path.substr(from);
}

// The first of the files a base is made of that is there but does not open as the base
// opens it, with the reason (UnreadDetail); the file and an empty reason when each opens. A
// base of several files fails its open as a whole, without saying which file failed.
std::pair<std::string, std::string> UnreadPart(const std::vector<std::string>& files,
                                               bool writable) {
  for (const std::string& file : files) {
    // A file that is not there is not a failure of its own; the base may lack that part.
    if (!FileExists(file)) continue;
    // Cleared so that `why` holds only what this OpenFile set.
    errno = 0;
    // A writable probe asks for read-write access with an exclusive share, a read-only one for
    // read access shared with readers, as the base itself would open.
    const TFileHandle probe =
        OpenFile(file, writable ? TFileAccess::faReadWrite : TFileAccess::faRead,
                 TFileCreation::fcOpenExisting,
                 writable ? TFileShare::fsExclusive : TFileShare::fsShareRead);
    const int why = errno;
    if (probe != kInvalidHandle) {
      CloseFile(probe);
      continue;
    }
    // A lock held by another open is in use even where FileInUse does not see it (a
    // reader's shared lock refuses a writer).
    std::string detail = why == EWOULDBLOCK ? kFileInUse : UnreadDetail(file, why);
    // A file that fails with neither a lock nor a permission error gives no reason here, and the
    // next file is tried.
    if (!detail.empty()) return {file, detail};
  }
  // No file gave a reason: the first file is named with an empty detail, and an empty list gives
  // an empty name.
  return {files.empty() ? std::string() : files.front(), std::string()};
}

// Every file of the mask under the folders of the list that `open` opens, in path order;
// `failed` is told of each that does not, with its error bits and UnreadDetail.
template <class T, class Open, class Failed>
std::vector<std::unique_ptr<T>> OpenEvery(const std::string& dirList, const char* mask, Open open,
                                          Failed failed) {
  std::vector<std::string> files;
  // Recursive search; the list comes back in PathLess order without duplicates, which fixes the
  // order of `opened`.
  FindFiles(dirList, mask, true, files);
  std::vector<std::unique_ptr<T>> opened;
  for (const std::string& file : files) {
    // Each file gets a fresh object; one that does not open is freed when the loop moves on.
    auto item = std::make_unique<T>();
    errno = 0;
    if (open(*item, file)) {
      opened.push_back(std::move(item));
      continue;
    }
    const int why = errno;
    // A refused open may leave no error bits: the reason alone makes it a file not read.
    const std::uint32_t errors = item->TakeErrors();
    const std::string detail = UnreadDetail(file, why);
    // A file refused with no error bits and no reason (a net that opens but is not offered, for
    // one) is dropped silently; a reason without bits is told as ErrIO.
    if (errors != 0 || !detail.empty()) failed(file, errors != 0 ? errors : ErrIO, detail);
  }
  return opened;
}

// Eight uppercase hex digits with leading zeros, for example 0x1A2B gives "00001A2B"; twelve bytes
// hold the eight digits and the terminator.
std::string Hex8(std::uint32_t v) {
  char buffer[12];
  std::snprintf(buffer, sizeof buffer, "%08X", static_cast<unsigned>(v));
  return buffer;
}

// Keeps the first item of each key, in order; the others are freed.
template <class T, class Key>
void KeepFirstOfEach(std::vector<std::unique_ptr<T>>& items, Key key) {
  // Kept items stay in the order of their first appearance; each item's key is compared with every
  // kept key, so the cost grows with the square of the count.
  std::vector<std::unique_ptr<T>> kept;
  for (auto& item : items) {
    const bool duplicate =
        std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return key(*k) == key(*item); });
    if (!duplicate) kept.push_back(std::move(item));
  }
  items = std::move(kept);
}

}  // namespace

// The list may come in holding paths; it is sorted and made unique first so that `add` can
// binary-search it, and the count returned is only of paths added by this call.
std::size_t FindFiles(const std::string& dirList, const std::string& mask, bool recursive,
                      std::vector<std::string>& list) {
  namespace fs = std::filesystem;
  std::sort(list.begin(), list.end(), PathLess);
  list.erase(std::unique(list.begin(), list.end()), list.end());
  std::size_t added = 0;
  const auto add = [&](const std::string& path) {
    const auto at = std::lower_bound(list.begin(), list.end(), path, PathLess);
    // Only an exact match is a duplicate; a path that differs in case alone is inserted beside it.
    if (at != list.end() && *at == path) return;
    list.insert(at, path);
    ++added;
  };
  // Each segment is walked on its own with its own visited set; a folder reached from two segments
  // is searched twice, but `add` drops the repeated paths.
  for (const std::string& segment : SplitList(dirList)) {
    // An explicit stack instead of recursion; folders met again through links are skipped.
    std::vector<std::string> pending{WithSlash(segment)};
    std::set<std::string> visited;
    while (!pending.empty()) {
      const std::string dir = pending.back();
      pending.pop_back();
      std::error_code ec;
      // An empty segment (as from "a;;b") searches the current folder.
      const fs::path folder = dir.empty() ? fs::path(".") : fs::path(dir);
      // The resolved path is the visit key, so a folder reached again through a link gets the same
      // key; a folder whose path cannot be resolved is skipped.
      const std::string key = fs::weakly_canonical(folder, ec).string();
      if (ec || !visited.insert(key).second) continue;
      for (const std::string& name : kessaro::FindFiles(folder.string(), mask))
        add(fs::path(dir + name).lexically_normal().string());
      if (!recursive) continue;
      std::vector<std::string> subfolders;
      // An error while listing ends this folder's listing quietly; an entry whose type cannot be
      // read is not followed.
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && !typeError)
          subfolders.push_back(dir + it->path().filename().string() + "/");
      }
      // Sorted descending and pushed on the back, so the smallest pops first: subfolders "b/" and
      // "a/" are pushed as "b/", "a/" and "a/" is walked (depth first) before "b/".
      std::sort(subfolders.rbegin(), subfolders.rend());
      pending.insert(pending.end(), subfolders.begin(), subfolders.end());
    }
  }
  return added;
}

// ---------------------------------------------------------------------------------------------
// Settings

THolderDirs DefaultHolderDirs(const std::string& home) {
  // An empty home gives the bare relative folder names.
  const std::string h = WithSlash(home);
  return {h + kGameBaseDir, h + kUserGameBaseDir, h + kVarsBaseDir,
          h + kIndexDir,    h + kNetDir,          h + kSubBaseDir};
}

namespace {

// A list value with its older numbered values merged in (each after a ";" unless already
// contained) and deleted.
std::string ReadMergedList(TRegistryKey& key, const std::string& name, const std::string& def) {
  // Example: "Net Path" = "x", "Net Path 1" = "y", "Net Path 3" = "x" gives "x;y". The test is for
  // a substring, so an older text already inside the value is not added again.
  std::string value = ReadString(key, name, def);
  for (char digit = '0'; digit <= '4'; ++digit) {
    const std::string older = name + " " + digit;
    // Only numbered values that exist are read and deleted; the others are left alone.
    if (!key.QueryValue(older)) continue;
    const std::string text = ReadString(key, older, "");
    if (!text.empty() && value.find(text) == std::string::npos)
      value = value.empty() ? text : value + ";" + text;
    // Each older value is deleted whether or not its text was merged, so reading changes the key.
    key.DeleteValue(older);
  }
  return value;
}

}  // namespace

THolderDirs ReadHolderDirs(TRegistryKey& key) {
  // Defaults come from the user's home, one folder per kind.
  const THolderDirs def = DefaultHolderDirs(UserHomeDir());
  THolderDirs dirs;
  dirs.GameBaseDir = ReadString(key, "Game Base Dir", def.GameBaseDir);
  dirs.PositionDir = ReadString(key, "User Game Base Dir", def.PositionDir);
  dirs.VarsDir = ReadString(key, "Vars Base Dir", def.VarsDir);
  // Only the net and sub lists take in older numbered values; the index list is read as it stands.
  dirs.IndexDirs = ReadString(key, "Index Path", def.IndexDirs);
  dirs.NetDirs = ReadMergedList(key, "Net Path", def.NetDirs);
  dirs.SubDirs = ReadMergedList(key, "Sub Path", def.SubDirs);
  return dirs;
}

// The merged lists are written under their plain names, so the numbered values deleted on reading
// do not come back.
void WriteHolderDirs(TRegistryKey& key, const THolderDirs& dirs) {
  WriteString(key, "Game Base Dir", dirs.GameBaseDir);
  WriteString(key, "User Game Base Dir", dirs.PositionDir);
  WriteString(key, "Vars Base Dir", dirs.VarsDir);
  WriteString(key, "Net Path", dirs.NetDirs);
  WriteString(key, "Sub Path", dirs.SubDirs);
  WriteString(key, "Index Path", dirs.IndexDirs);
}

// ---------------------------------------------------------------------------------------------
// TBaseHolder

TBaseHolder::TBaseHolder() : SortIndexFactory(OpenHolderSortIndex) {
  // One list always exists; SetIndexDirs puts every index into that first list until Analyze
  // splits them per sub base.
  sortIndexes_.resize(1);
}

TBaseHolder::~TBaseHolder() {
  // The non-owning bindings are dropped before the objects they point at are freed, and saving is
  // enabled again before the position base is destroyed.
  ForgetBindings();
  if (positionBase_ != nullptr) positionBase_->SetSaveEnabled(true);
  positionBase_.reset();
  varsBase_.reset();
  emptySubBase_.reset();
  gameSubBase_.reset();
  userSubBase_.reset();
  varsSubBase_.reset();
  allSubBase_.reset();
  loadedSubBases_.clear();
  gameBase_ = nullptr;
  gameBaseFile_.reset();
  nets_.clear();
  statistics_.clear();
  loadedSubBases_.clear();
  loadedSubNets_.clear();
  builtSubNets_.clear();
  sortIndexes_.clear();
}

void TBaseHolder::Report(const std::string& text) const {
  // Without a handler the progress text goes nowhere.
  if (OnProgress) OnProgress(text);
}

std::string UnreadDetail(const std::string& file, int why) {
  // In use is checked first, whatever errno says; only EACCES and EPERM count as permission
  // errors, and any other errno gives an empty reason, which callers read as no reason.
  if (FileInUse(file)) return kFileInUse;
  if (why == EACCES || why == EPERM) return kPermissionDenied;
  return {};
}

std::string THolderDamage::Text() const {
  // An entry marked unread shows its file and detail only; any other shows the text of its error
  // bits, with the detail in parentheses when there is one.
  if (Unread()) return File + ": " + Detail;
  std::string text = File + ": " + ErrorText(Errors, Owner);
  if (!Detail.empty()) text += " (" + Detail + ")";
  return text;
}

void TBaseHolder::CheckStatistics(const std::vector<std::uint32_t>& subNetIds) {
  // Returns true for each statistic to remove. It runs after the sub-nets are attached, and
  // `subNetIds` holds the identities of every loaded sub-net before duplicates and unattached ones
  // were dropped.
  std::erase_if(statistics_, [&](const std::unique_ptr<TStatistic>& stat) {
    TStatistic* s = stat.get();
    // The attached sub-net that took this statistic, if any.
    const auto user = std::find_if(loadedSubNets_.begin(), loadedSubNets_.end(),
                                   [s](const auto& subNet) { return subNet->Stats() == s; });
    if (user != loadedSubNets_.end()) {
      // The root counts every sequence of its sub-net's games: no record may count more.
      TSubNety& subNet = **user;
      // A sub-net with no variations sets no bound, so its statistic is kept unchecked.
      if (subNet.TotalVariations() <= 0) return false;
      // Example: a sub-net with 500 sequences lets no record count more than 500 games.
      s->SetMaxGames(static_cast<std::uint64_t>(subNet.TotalVariations()));
      if (s->RootPlausible()) return false;
      // Attached again without a statistic, so the sub-net does not keep pointing at the statistic
      // removed here.
      subNet.Attach(subNet.SubBase(), subNet.Net(), nullptr);
      AddDamage({THolderDamage::dkStatistic, s->FileName(), ErrInconsistent, eoFile,
                 "its root record counts more games than its sub-net has sequences"});
      return true;
    }
    const bool owned =
        std::find(subNetIds.begin(), subNetIds.end(), s->OwnerIdentity()) != subNetIds.end();
    // A statistic of a sub-net that did not bind (its net is missing) is no damage of its own.
    const TSubNety* owner = nullptr;
    for (const auto& subNet : loadedSubNets_)
      if (subNet->Identity() == s->OwnerIdentity()) owner = subNet.get();
    // Its owner loaded but did not attach (no net of its identity, or no sub base): the statistic
    // is kept and not told.
    if (owned && owner == nullptr) return false;
    // Its owner may be a sub-net file that was not read or failed its checks (told already).
    if (owner == nullptr && std::any_of(damage_.begin(), damage_.end(), [](const auto& d) {
          return d.Kind == THolderDamage::dkSubNet;
        }))
      return false;
    AddDamage({THolderDamage::dkStatistic, s->FileName(), ErrInconsistent, eoFile,
               owner == nullptr
                   ? "its owner identity " + Hex8(s->OwnerIdentity()) + " names no sub-net"
                   : "its " + std::to_string(s->RecordCount()) +
                         " records do not fit the net of its sub-net"});
    return true;
  });
}

void TBaseHolder::ReportDamageMetInUse() {
  // A file is told once, however often its damaged records are read again.
  const auto told = [this](THolderDamage::TKind kind, const std::string& file) {
    return std::any_of(damage_.begin(), damage_.end(),
                       [&](const THolderDamage& d) { return d.Kind == kind && d.File == file; });
  };
  // A record of the position base that failed its checks in use made it read-only with a copy.
  if (positionBase_ != nullptr)
    for (const TPositionBase::TDamagedFile& d : positionBase_->DamagedFiles()) {
      if (told(THolderDamage::dkPositionBase, d.File)) continue;
      AddDamage({THolderDamage::dkPositionBase, d.File, d.Errors, eoFile,
                 "met while reading its records; nothing more is written to it" +
                     (d.Copy.empty() ? std::string() : "; a copy is kept as " + d.Copy)});
    }
  for (const auto& stat : statistics_) {
    // Read before the error bits are taken, for the detail below.
    const std::uint64_t implausible = stat->ImplausibleRecords();
    const std::uint32_t errors = stat->TakeErrors();
    if (errors == 0 || told(THolderDamage::dkStatistic, stat->FileName())) continue;
    AddDamage({THolderDamage::dkStatistic, stat->FileName(), errors, eoFile,
               implausible == 0
                   ? "met while reading its records"
                   : std::to_string(implausible) + " records with impossible counts (first: " +
                         std::to_string(stat->FirstImplausible()) + ")"});
  }
  for (const auto& list : sortIndexes_)
    for (const auto& index : list) {
      TBaseSorting* sorting = index->Sorting();
      if (sorting == nullptr) continue;
      const std::uint32_t errors = sorting->TakeErrors();
      if (errors == 0 || told(THolderDamage::dkSortIndex, sorting->FileName())) continue;
      std::string detail;
      // Both counts can join in one detail, for example "3 entries … (first: 7), 2 reads of trie
      // nodes that do not verify".
      if (sorting->BadEntriesMet() != 0)
        detail = std::to_string(sorting->BadEntriesMet()) +
                 " entries that name no game or a game twice (first: " +
                 std::to_string(sorting->FirstBadEntryMet()) + ")";
      if (sorting->BadNodesMet() != 0)
        detail += (detail.empty() ? "" : ", ") + std::to_string(sorting->BadNodesMet()) +
                  " reads of trie nodes that do not verify";
      AddDamage({THolderDamage::dkSortIndex, sorting->FileName(), errors, eoSortIndex, detail});
    }
}

void TBaseHolder::AddDamage(THolderDamage damage) {
  // The handler sees the entry before it is stored; without one it goes to standard error. It is
  // stored either way.
  if (OnDamage)
    OnDamage(damage);
  else
    std::cerr << "kessaro: " << damage.Text() << "\n";
  damage_.push_back(std::move(damage));
}

void TBaseHolder::ForgetDamage(std::initializer_list<THolderDamage::TKind> kinds) {
  // Dropping a kind's entries before a reload lets that reload tell its files afresh; `told` would
  // otherwise hide them.
  std::erase_if(damage_, [&](const THolderDamage& d) {
    return std::find(kinds.begin(), kinds.end(), d.Kind) != kinds.end();
  });
}

void TBaseHolder::ForgetBindings() {
  // Only the non-owning views are cleared; the owned objects stay until their own setter or the
  // destructor frees them, and Analyze rebuilds the views.
  subNets_.clear();
  subBases_.clear();
  fusekiNet_ = nullptr;
  josekiNet_ = nullptr;
}

void TBaseHolder::SetGameBaseDir(const std::string& text) {
  // The same text is skipped only when empty or already open, so setting the same folder again
  // retries an earlier failed open.
  if (text == gameBaseDir_ && (text.empty() || gameBaseFile_ != nullptr)) return;
  gameBaseDir_ = text;
  const bool had = gameBaseFile_ != nullptr;
  // The sub bases bound to the old game base are dropped before it is freed.
  if (had) {
    changed_ = true;
    ForgetBindings();
    gameSubBase_.reset();
    allSubBase_.reset();
  }
  // When nothing was open and the open fails, `changed_` stays as it was.
  gameBase_ = nullptr;
  gameBaseFile_.reset();
  ForgetDamage({THolderDamage::dkGameBase});
  if (text.empty()) return;
  auto base = std::make_unique<TGameBase>();
  // For example "/h/base/" gives the files "/h/base/Games.kgb", ".str" and ".sid".
  const std::string name = WithSlash(text) + "Games";
  if (!base->Open(name)) {
    // A folder without a game base is no damage; one that is there and does not open is told,
    // naming the file that failed.
    const std::uint32_t errors = base->TakeErrors();
    // Freed before the probe so its own handles do not hold the files being looked at.
    base.reset();
    const auto [file, detail] = UnreadPart({name + ".kgb", name + ".str", name + ".sid"}, false);
    if (FileExists(name + ".kgb") && (errors != 0 || !detail.empty()))
      AddDamage({THolderDamage::dkGameBase, file, errors != 0 ? errors : ErrIO, eoFile, detail});
    return;
  }
  changed_ = true;
  gameBaseFile_ = std::move(base);
  gameBase_ = gameBaseFile_.get();
}

TSubBase* TBaseHolder::GameBaseSubBase() const {
  // Picks, among sub bases whose sources are the game base alone and that read the current game
  // base, the one with the most sort indexes; a tie keeps the earlier. It relies on the lists
  // being per sub base, as after Analyze, and an index past the lists counts zero.
  if (gameBase_ == nullptr) return nullptr;
  TSubBase* best = nullptr;
  std::size_t bestIndexes = 0;
  for (std::size_t i = 0; i < subBases_.size(); ++i) {
    TSubBase* sub = subBases_[i];
    if ((sub->SourceFlags() & (sbGameBase | sbUserBase | sbVarsBase)) != sbGameBase ||
        sub->GameBase() != gameBase_)
      continue;
    const std::size_t indexes = i < sortIndexes_.size() ? sortIndexes_[i].size() : 0;
    if (best == nullptr || indexes > bestIndexes) {
      best = sub;
      bestIndexes = indexes;
    }
  }
  return best;
}

void TBaseHolder::SetPositionDir(const std::string& text) {
  // Unlike the game base, the same text always returns at once, even after a failed open.
  if (text == positionDir_) return;
  changed_ = true;
  positionDir_ = text;
  if (positionBase_ != nullptr) positionBase_->SetSaveEnabled(true);
  positionBase_.reset();
  ForgetDamage({THolderDamage::dkPositionBase});
  if (!text.empty()) {
    Report("Loading Position Base");
    auto base = std::make_unique<TPositionBase>();
    // Opens with the holder's read-only setting, mapped, and with the disk-full and restore
    // handlers set before Open.
    base->SetReadOnly(readOnly_);
    base->SetMapped(true);
    if (DiskFullHandler) base->SetDiskFullHandler(DiskFullHandler);
    base->CommentBase().OnAskRestore = AskRestore;
    base->LetterBase().OnAskRestore = AskRestore;
    const std::string name = WithSlash(text) + "Data";
    errno = 0;
    const bool opened = base->Open(name);
    // Taken straight after Open, before any other call can change errno.
    const int why = errno;
    if (opened) {
      // What a damaged base still holds stays readable; nothing is written to it. Each file
      // that failed its checks is named with the copy kept of it.
      std::vector<TPositionBase::TDamagedFile> files = base->DamagedFiles();
      // Taken only from a damaged base: taking them checks the free chain against every record.
      const std::uint32_t errors = base->DamagedAtOpen() || !files.empty() ? base->TakeErrors() : 0;
      // A base damaged at open whose list does not name its .pos file gets a .pos entry first,
      // with the errors taken or ErrCorrupt when none.
      if (base->DamagedAtOpen() && std::none_of(files.begin(), files.end(), [&](const auto& d) {
            return d.File == name + ".pos";
          }))
        files.insert(files.begin(), {name + ".pos", {}, errors != 0 ? errors : ErrCorrupt});
      for (const TPositionBase::TDamagedFile& d : files) {
        std::string detail = "opened read-only, nothing is written to it";
        if (base->KeptReadOnly())
          detail +=
              d.Copy.empty() ? "; no copy of it could be made" : "; a copy is kept as " + d.Copy;
        AddDamage({THolderDamage::dkPositionBase, d.File, d.Errors != 0 ? d.Errors : ErrCorrupt,
                   eoFile, detail});
      }
      // A comment the moves name but the comment base lacks is lost without a trace.
      if (const TPosCommentCheck named = CheckCommentNumbers(*base, base->CommentBase());
          !named.Ok())
        AddDamage({THolderDamage::dkPositionBase, base->CommentBase().FileName(), ErrInconsistent,
                   eoFile,
                   std::to_string(named.Missing) + " moves name comments it lacks (first: " +
                       std::to_string(named.FirstMissing) + ")"});
      positionBase_ = std::move(base);
    } else if (const std::uint32_t errors = base->TakeErrors(); !base->DamagedFiles().empty()) {
      for (const TPositionBase::TDamagedFile& d : base->DamagedFiles())
        AddDamage({THolderDamage::dkPositionBase, d.File, d.Errors != 0 ? d.Errors : ErrCorrupt,
                   eoFile, d.Copy.empty() ? "" : "a copy is kept as " + d.Copy});
    } else if (FileExists(name + ".pos")) {
      // The open failed and named no file, but a .pos file is there.
      base.reset();  // its files are closed before they are looked at again
      // The comment and letter bases open with it: the one that failed is named.
      auto [file, detail] = UnreadPart(
          {name + ".pos", name + ".str", name + ".sid", name + ".ltr", name + ".lid"}, !readOnly_);
      // Every part opens as probed: the reason falls back to the errno of the failed base open,
      // told against the .pos file.
      if (detail.empty()) {
        file = name + ".pos";
        detail = UnreadDetail(file, why);
      }
      if (errors != 0 || !detail.empty())
        AddDamage(
            {THolderDamage::dkPositionBase, file, errors != 0 ? errors : ErrIO, eoFile, detail});
    }
  } else {
    // No folder also means no user base for the sub bases built in Analyze.
    userBase_ = nullptr;
    positionDir_.clear();
  }
}

void TBaseHolder::SetVarsDir(const std::string& text) {
  if (text == varsDir_) return;
  Report("Loading Vars Base");
  varsDir_ = text;
  changed_ = true;
  ForgetBindings();
  varsBase_.reset();
  ForgetDamage({THolderDamage::dkVarsBase});
  if (!text.empty()) {
    auto vars = std::make_unique<TVarsBase>();
    // Always opened read-only, whatever the holder's own setting.
    vars->SetReadOnly(true);
    vars->SetMapped(true);
    const std::string name = WithSlash(text) + "Vars";
    if (vars->Open(name)) {
      // Its sound variations still read; the damage is reported all the same. An open checks
      // the ends of its files; each variation is checked as it is read.
      if (!VarsEndsAgree(*vars))
        AddDamage({THolderDamage::dkVarsBase, name + ".vim", ErrInconsistent, eoFile,
                   "the last of its " + std::to_string(vars->VariationCount()) +
                       " index records does not end where .vdm ends"});
      varsBase_ = std::move(vars);
    } else if (FileExists(name + ".vpb") || FileExists(name + ".vim") ||
               FileExists(name + ".vdm")) {
      const std::uint32_t errors = vars->TakeErrors();
      vars.reset();
      const auto [file, detail] = UnreadPart({name + ".vpb", name + ".vim", name + ".vdm"}, false);
      if (errors != 0 || !detail.empty())
        AddDamage({THolderDamage::dkVarsBase, detail.empty() ? name + ".vpb" : file,
                   errors != 0 ? errors : ErrIO, eoFile, detail});
    }
  } else {
    varsDir_.clear();
  }
}

void TBaseHolder::SetIndexDirs(const std::string& text) {
  // Any change drops every index; all new ones go into the first list until Analyze sorts them per
  // sub base.
  if (text == indexDirs_) return;
  changed_ = true;
  indexDirs_ = text;
  sortIndexes_.clear();
  sortIndexes_.resize(1);
  ForgetDamage({THolderDamage::dkSortIndex});
  Report("Loading Indexes");
  std::vector<std::string> files;
  FindFiles(text, "*.sbx", true, files);
  // Without a factory the files are found but none is opened and none is told.
  if (!SortIndexFactory) return;
  for (const std::string& file : files) {
    if (auto index = SortIndexFactory(file)) {
      sortIndexes_[0].push_back(std::move(index));
      continue;
    }
    // A second, read-only open only to learn why the factory refused the file; the reason is
    // looked up only when it leaves no error bits.
    TBaseSorting probe;  // why it did not open
    probe.SetReadOnly(true);
    errno = 0;
    probe.Open(file);
    const int why = errno;
    const std::uint32_t errors = probe.TakeErrors();
    const std::string detail = errors == 0 ? UnreadDetail(file, why) : std::string();
    if (errors != 0 || !detail.empty())
      AddDamage(
          {THolderDamage::dkSortIndex, file, errors != 0 ? errors : ErrIO, eoSortIndex, detail});
  }
}

void TBaseHolder::SetNetDirs(const std::string& text) {
  // `netDirs_` takes the new text only after the nets are loaded.
  if (text == netDirs_) return;
  changed_ = true;
  ForgetBindings();
  nets_.clear();
  ForgetDamage({THolderDamage::dkNet});
  Report("Loading Fuseki");
  nets_ = OpenEvery<TNetyFile>(
      text, "*.net",
      [](TNetyFile& net, const std::string& file) {
        net.SetMapped(true);
        net.SetReadOnly(true);
        // A net that opens but is not offered is refused without error bits and so is dropped
        // without damage unless a reason is found.
        return net.Open(file) && (net.Header().NetFlags() & netOffered);
      },
      [this](const std::string& file, std::uint32_t errors, const std::string& detail) {
        AddDamage({THolderDamage::dkNet, file, errors, eoFile, detail});
      });
  netDirs_ = text;
}

void TBaseHolder::LoadStatistics() {
  // Statistics are always reloaded whole; Analyze calls this each time.
  ForgetBindings();
  statistics_.clear();
  ForgetDamage({THolderDamage::dkStatistic});
  Report("Loading Statistic");
  // Searched in the net folders and then the sub folders: "a;b" and "c" give "a;b;c", and no net
  // folders give the sub folders alone.
  const std::string dirs = netDirs_.empty() ? subDirs_ : netDirs_ + ";" + subDirs_;
  statistics_ = OpenEvery<TStatistic>(
      dirs, "*.stc",
      [](TStatistic& stat, const std::string& file) {
        stat.SetReadOnly(true);
        stat.Open(file);
        // Activity, not Open's result, decides.
        if (!stat.Active()) return false;
        stat.SetMapped(true);
        // Mapping is turned on after the open; the bits it may leave are taken here so they are
        // not reported as damage later.
        stat.TakeErrors();  // a failed mapping leaves positioned reads
        return true;
      },
      [this](const std::string& file, std::uint32_t errors, const std::string& detail) {
        AddDamage({THolderDamage::dkStatistic, file, errors, eoFile, detail});
      });
  // What is cheap to check of a file without record checksums: its size and its root record.
  // Every other record is checked as it is read.
  std::erase_if(statistics_, [this](const std::unique_ptr<TStatistic>& stat) {
    // Example of what is removed: a file a few bytes longer than its layout is told as a size
    // mismatch even when its root record is plausible.
    const bool sizeMatches = stat->FileSize() == stat->LayoutSize();
    if (sizeMatches && stat->RootPlausible()) return false;
    AddDamage({THolderDamage::dkStatistic, stat->FileName(), ErrInconsistent, eoFile,
               sizeMatches ? "its root record has impossible counts"
                           : "file size does not match its layout"});
    return true;
  });
}

void TBaseHolder::SetSubDirs(const std::string& text) {
  // Sub bases (*.sbs) and sub-nets (*.sns) come from the same folders, so both damage kinds are
  // forgotten together.
  if (text == subDirs_) return;
  changed_ = true;
  ForgetBindings();
  loadedSubBases_.clear();
  ForgetDamage({THolderDamage::dkSubBase, THolderDamage::dkSubNet});
  Report("Loading Sub Bases");
  loadedSubBases_ = OpenEvery<TSubBase>(
      text, "*.sbs",
      [](TSubBase& sub, const std::string& file) {
        sub.SetReadOnly(true);
        return sub.Open(file) && sub.Active();
      },
      [this](const std::string& file, std::uint32_t errors, const std::string& detail) {
        AddDamage({THolderDamage::dkSubBase, file, errors, eoFile, detail});
      });
  loadedSubNets_.clear();
  loadedSubNets_ = OpenEvery<TSubNety>(
      text, "*.sns",
      [](TSubNety& net, const std::string& file) {
        net.SetReadOnly(true);
        return net.Open(file) && net.Active();
      },
      [this](const std::string& file, std::uint32_t errors, const std::string& detail) {
        AddDamage({THolderDamage::dkSubNet, file, errors, eoFile, detail});
      });
  subDirs_ = text;
}

namespace {

// A build interrupted while it moved its files into place is finished (or its folder
// removed) before anything of its home is loaded, so that the holder never reads a mix of
// old and new files. The homes are the folders above the database folders.
void FinishBuildsAbove(const THolderDirs& dirs) {
  // Trailing slashes are trimmed so that the parent is the folder above: "/h/base/Nets/" gives
  // "/h/base". A relative single name has no parent and is skipped; the set finishes each home
  // once. The position folder is not among them.
  std::set<std::string> homes;
  for (const std::string* list :
       {&dirs.GameBaseDir, &dirs.VarsDir, &dirs.IndexDirs, &dirs.NetDirs, &dirs.SubDirs})
    for (std::string dir : SplitList(*list)) {
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
      const std::string home = std::filesystem::path(dir).parent_path().string();
      if (!home.empty()) homes.insert(home);
    }
  for (const std::string& home : homes) FinishInterruptedBuilds(home);
}

}  // namespace

void TBaseHolder::ApplyStartDirs(const THolderDirs& dirs) {
  // Every Set… call below runs after the builds are finished, and Analyze always runs at start,
  // changed or not.
  FinishBuildsAbove(dirs);
  SetGameBaseDir(dirs.GameBaseDir);
  SetPositionDir(dirs.PositionDir);
  SetVarsDir(dirs.VarsDir);
  SetIndexDirs(dirs.IndexDirs);
  SetNetDirs(dirs.NetDirs);
  SetSubDirs(dirs.SubDirs);
  Analyze();
}

void TBaseHolder::ApplyOptionsDirs(const THolderDirs& dirs) {
  // Unlike the start, indexes load after the sub folders, and Analyze runs only when some setter
  // changed something.
  FinishBuildsAbove(dirs);
  SetGameBaseDir(dirs.GameBaseDir);
  SetPositionDir(dirs.PositionDir);
  SetVarsDir(dirs.VarsDir);
  SetNetDirs(dirs.NetDirs);
  SetSubDirs(dirs.SubDirs);
  SetIndexDirs(dirs.IndexDirs);
  if (changed_) Analyze();
}

void TBaseHolder::Analyze() {
  // 1.
  Report("Analyzing Base");
  // Cleared first, so changes made before this call are counted as analyzed.
  changed_ = false;
  fusekiNet_ = nullptr;
  josekiNet_ = nullptr;
  // 2.
  LoadStatistics();
  // 3. The built-in sub bases.
  const auto build = [](TGameSource* g, TGameSource* u, TVarsSource* v) {
    // A fresh sub base bound to the given sources; a null source is left out.
    auto sub = std::make_unique<TSubBase>();
    sub->Bind(g, u, v);
    return sub;
  };
  TVarsSource* vars = varsBase_.get();
  emptySubBase_ = build(nullptr, nullptr, nullptr);
  gameSubBase_ = gameBase_ != nullptr ? build(gameBase_, nullptr, nullptr) : nullptr;
  userSubBase_ = userBase_ != nullptr ? build(nullptr, userBase_, nullptr) : nullptr;
  varsSubBase_ = vars != nullptr ? build(nullptr, nullptr, vars) : nullptr;
  // The sub base over all sources exists only when all three bases are there.
  allSubBase_ = gameBase_ != nullptr && userBase_ != nullptr && vars != nullptr
                    ? build(gameBase_, userBase_, vars)
                    : nullptr;
  // 4. Loaded sub bases that bind, without duplicates.
  std::erase_if(loadedSubBases_,
                [&](const auto& sub) { return !sub->Bind(gameBase_, userBase_, vars); });
  // Duplicates are dropped after binding, so a copy that fails to bind cannot shadow one that
  // binds.
  KeepFirstOfEach(loadedSubBases_, [](const TSubBase& sub) { return sub.Identity(); });
  // 5. Every sub base offered.
  subBases_.clear();
  // The empty sub base always comes first, so `subBases_` is never empty.
  subBases_.push_back(emptySubBase_.get());
  for (TSubBase* s : {gameSubBase_.get(), userSubBase_.get(), allSubBase_.get()})
    if (s != nullptr) subBases_.push_back(s);
  for (auto& sub : loadedSubBases_) subBases_.push_back(sub.get());
  // Parallel to `subBases_` at this point, before step 12 reorders it.
  std::vector<std::uint32_t> subBaseIds;
  for (TSubBase* s : subBases_) subBaseIds.push_back(s->Identity());
  // 6. Nets: one of each identity and modification time.
  KeepFirstOfEach(nets_, [](const TNetyFile& net) {
    // Nets of one identity but different modification times are both kept.
    return std::pair(net.Identity(), net.Header().Modified());
  });
  // 7. Statistics: one per owner.
  KeepFirstOfEach(statistics_, [](const TStatistic& stat) { return stat.OwnerIdentity(); });
  // 8. Loaded sub-nets: without duplicates, each bound to its net, sub base and statistic.
  std::vector<std::uint32_t> subNetIds;
  // Collected before duplicates and unattached sub-nets are dropped, for CheckStatistics.
  for (const auto& subNet : loadedSubNets_) subNetIds.push_back(subNet->Identity());
  {
    KeepFirstOfEach(loadedSubNets_, [](const TSubNety& subNet) { return subNet.Identity(); });
    // Moved out whole; only the sub-nets that attach are moved back, and the rest are freed with
    // `kept`.
    std::vector<std::unique_ptr<TSubNety>> kept = std::move(loadedSubNets_);
    loadedSubNets_.clear();
    for (auto& subNet : kept) {
      bool attached = false;
      // The first net of that identity in path order, even when another copy has a different
      // modification time.
      const auto net = std::find_if(nets_.begin(), nets_.end(), [&](const auto& n) {
        return n->Identity() == subNet->NetIdentity();
      });
      if (net != nets_.end()) {
        for (std::size_t i = 0; i < subBases_.size() && !attached; ++i) {
          if (subBaseIds[i] != subNet->SubBaseIdentity()) continue;
          for (auto& stat : statistics_) {
            if (stat->OwnerIdentity() != subNet->Identity()) continue;
            // A record per net record and one for the root: more cannot belong to this net.
            if (std::uint64_t{stat->RecordCount()} > std::uint64_t{(*net)->NodeCount()} + 1)
              continue;
            // The first statistic this sub-net accepts is used; since step 7 leaves one per owner,
            // there is at most one.
            if ((attached = subNet->Attach(subBases_[i], net->get(), stat.get()))) break;
          }
          // No statistic fits: attached without one.
          if (!attached) attached = subNet->Attach(subBases_[i], net->get(), nullptr);
        }
      }
      if (!attached) continue;
      subNet->SetVarsBase(varsBase_.get());
      loadedSubNets_.push_back(std::move(subNet));
    }
  }
  CheckStatistics(subNetIds);
  // 9.
  builtSubNets_.clear();
  subNets_.clear();
  for (auto& subNet : loadedSubNets_) subNets_.push_back(subNet.get());
  // 10. The fuseki sub-net: the whole-board sub-net with the most selected records.
  std::uint32_t best = 0;
  // Ties keep the earlier sub-net, and a first candidate is taken even with a count of zero or
  // when inactive.
  for (TSubNety* subNet : subNets_) {
    if (subNet->Net()->Header().RegionKind() != rkWholeBoard ||
        subNet->SubBase() == emptySubBase_.get())
      continue;
    // Bit fields are loaded only to count; a read-only sub-net releases them again.
    subNet->LoadBitFields();
    const std::uint32_t count = subNet->Active() ? subNet->SelectedCount() : 0;
    if (subNet->ReadOnly()) subNet->ReleaseBitFields();
    if (fusekiNet_ == nullptr || count > best) {
      fusekiNet_ = subNet;
      best = count;
    }
  }
  // 11. The joseki sub-net: the last one over the variations base alone.
  for (TSubNety* subNet : subNets_)
    if (subNet->SubBase()->OverVarsOnly()) josekiNet_ = subNet;
  // 12. Sub bases by order key, then identity descending.
  std::stable_sort(subBases_.begin(), subBases_.end(), [](TSubBase* a, TSubBase* b) {
    // Equal keys put the higher identity first; the stable sort keeps the earlier on a full tie.
    if (a->OrderKey() != b->OrderKey()) return a->OrderKey() < b->OrderKey();
    return a->Identity() > b->Identity();
  });
  // 13. Sub-nets of one sub base by order key, the later created first on equal keys; the
  // places each sub base's sub-nets hold stay theirs.
  {
    // Example: [A1, B1, A2, B2] where A2 orders before A1 becomes [A2, B1, A1, B2]; positions 0
    // and 2 stay A's.
    std::vector<TSubBase*> done;
    for (std::size_t i = 0; i < subNets_.size(); ++i) {
      TSubBase* owner = subNets_[i]->SubBase();
      if (std::find(done.begin(), done.end(), owner) != done.end()) continue;
      done.push_back(owner);
      std::vector<std::size_t> places;
      std::vector<TSubNety*> group;
      for (std::size_t j = i; j < subNets_.size(); ++j)
        if (subNets_[j]->SubBase() == owner) {
          places.push_back(j);
          group.push_back(subNets_[j]);
        }
      std::stable_sort(group.begin(), group.end(), [](TSubNety* a, TSubNety* b) {
        if (a->OrderKey() != b->OrderKey()) return a->OrderKey() < b->OrderKey();
        return a->Created() > b->Created();
      });
      for (std::size_t k = 0; k < places.size(); ++k) subNets_[places[k]] = group[k];
    }
  }
  // 14. Sort indexes: one list per sub base; indexes of no sub base are freed.
  {
    // Every index, of any list, is gathered once; each goes to the first sub base in the new order
    // with its identity, and those left over are freed with `all`.
    std::vector<std::unique_ptr<THolderSortIndex>> all;
    for (auto& list : sortIndexes_)
      for (auto& index : list) all.push_back(std::move(index));
    sortIndexes_.clear();
    sortIndexes_.resize(subBases_.size());
    for (std::size_t i = 0; i < subBases_.size(); ++i) {
      const std::uint32_t id = subBases_[i]->Identity();
      for (auto& index : all)
        if (index != nullptr && index->SubBaseIdentity() == id)
          sortIndexes_[i].push_back(std::move(index));
      std::stable_sort(sortIndexes_[i].begin(), sortIndexes_[i].end(),
                       [](const auto& a, const auto& b) { return a->OrderKey() < b->OrderKey(); });
    }
    if (sortIndexes_.empty()) sortIndexes_.resize(1);
  }
}

std::vector<THolderSortIndex*> TBaseHolder::SortIndexesOf(std::size_t i) const {
  // `i` counts sub bases in their sorted order; an index past either list yields nothing. The
  // pointers stay valid until the next SetIndexDirs or Analyze.
  std::vector<THolderSortIndex*> out;
  if (i < subBases_.size() && i < sortIndexes_.size())
    for (const auto& index : sortIndexes_[i]) out.push_back(index.get());
  return out;
}

std::vector<TBaseSorting*> TBaseHolder::SortingsOf(std::size_t i) const {
  std::vector<TBaseSorting*> out;
  // Indexes without a sorting are left out.
  for (THolderSortIndex* index : SortIndexesOf(i))
    if (TBaseSorting* sorting = index->Sorting()) out.push_back(sorting);
  return out;
}

bool TBaseHolder::WouldChange(const THolderDirs& dirs) const {
  // Plain string comparison, so "a/" against "a" counts as a change.
  return dirs.GameBaseDir != gameBaseDir_ || dirs.PositionDir != positionDir_ ||
         dirs.VarsDir != varsDir_ || dirs.IndexDirs != indexDirs_ || dirs.NetDirs != netDirs_ ||
         dirs.SubDirs != subDirs_;
}

THolderDirs TBaseHolder::Dirs() const {
  // In the same field order as DefaultHolderDirs builds.
  return {gameBaseDir_, positionDir_, varsDir_, indexDirs_, netDirs_, subDirs_};
}

// ---------------------------------------------------------------------------------------------
// Menu

namespace {

TMenuEntry& SubmenuChain(TMenuEntry& menu, const std::vector<std::string>& dirs,
                         const std::function<std::string(const std::string&)>& tr) {
  // Walks one submenu per folder, adding one when none matches, and returns the deepest; with no
  // folders the menu itself is returned.
  TMenuEntry* at = &menu;
  for (const std::string& dir : dirs) {
    auto it = std::find_if(at->Children.begin(), at->Children.end(), [&](const TMenuEntry& e) {
      return e.Kind == TMenuEntry::meSubmenu && e.Caption == dir;
    });
    if (it == at->Children.end()) {
      TMenuEntry sub;
      sub.Caption = tr(dir);
      at->Children.push_back(std::move(sub));
      it = at->Children.end() - 1;
    }
    // The pointer stays good because only the children of the level just reached are added to
    // after it.
    at = &*it;
  }
  return *at;
}

TMenuEntry Separator() {
  TMenuEntry e;
  e.Kind = TMenuEntry::meSeparator;
  return e;
}

}  // namespace

void TBaseHolder::AddSubNetItems(TMenuEntry& menu, TSubNety* net,
                                 const std::function<void(TSubNety*)>& onOpenNet) const {
  std::vector<std::string> dirs;
  std::string name;
  SplitMenuPath(net->MenuPath(), dirs, name);
  // Captions go through the holder's Tr, the folder names as well as the item's own name.
  const auto tr = [this](const std::string& s) { return Tr(s); };
  TMenuEntry& parent = SubmenuChain(menu, dirs, tr);
  TMenuEntry item;
  item.Kind = TMenuEntry::meItem;
  item.Caption = Tr(name);
  // The item keeps the raw sub-net pointer, so the menu holds only while the holder keeps its
  // sub-nets bound.
  item.Action = [onOpenNet, net] {
    if (onOpenNet) onOpenNet(net);
  };
  parent.Children.push_back(std::move(item));
}

TMenuEntry TBaseHolder::BuildMenu(const std::function<void(TSubNety*)>& onOpenNet,
                                  const std::function<void(TSubBase*)>& onOpenGamesList) const {
  TMenuEntry menu;
  // Top level: sub-nets of the game-base and empty sub bases, then a separator, then one submenu
  // per other sub base.
  for (TSubNety* net : subNets_)
    if (net->SubBase() == gameSubBase_.get() || net->SubBase() == emptySubBase_.get())
      AddSubNetItems(menu, net, onOpenNet);
  menu.Children.push_back(Separator());
  const auto tr = [this](const std::string& s) { return Tr(s); };
  for (TSubBase* sub : subBases_) {
    if (sub == gameSubBase_.get() || sub == emptySubBase_.get()) continue;
    std::vector<std::string> dirs;
    std::string name;
    SplitMenuPath(sub->MenuName(), dirs, name);
    // The sub base's own name becomes a submenu too, holding its games list and its sub-nets.
    dirs.push_back(name);
    TMenuEntry& submenu = SubmenuChain(menu, dirs, tr);
    TMenuEntry item;
    item.Kind = TMenuEntry::meItem;
    item.Caption = Tr("Games List");
    item.Action = [onOpenGamesList, sub] {
      if (onOpenGamesList) onOpenGamesList(sub);
    };
    // "Games List" and a separator always open each sub base's submenu.
    submenu.Children.push_back(std::move(item));
    submenu.Children.push_back(Separator());
    for (TSubNety* net : subNets_)
      if (net->SubBase() == sub) AddSubNetItems(submenu, net, onOpenNet);
    // More than two children means sub-nets were added (or a sub base of the same menu name
    // already filled it), and only then does a closing separator follow.
    if (submenu.Children.size() > 2) submenu.Children.push_back(Separator());
  }
  return menu;
}

}  // namespace kessaro
