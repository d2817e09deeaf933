#pragma once
// The base holder owns every database object: nets, statistics, sub bases, sub-nets, sort
// indexes, the position base and the variations base. Each setter reloads its kind of file
// when its folder text changed; Analyze then drops duplicates, binds every sub-net to its
// net, sub base and statistic by the identities stored in the files, orders the lists and
// picks the default fuseki and joseki sub-nets. Files that do not open, verify or bind are
// dropped silently.
//
// Folder lists are separated by ";" and searched recursively. Sort indexes are made through a
// factory hook, so that the holder depends only on what it needs of them; without the hook
// none is loaded.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "bases/GameBase.h"
#include "bases/HolderSortIndex.h"
#include "bases/Nety.h"
#include "bases/PositionBase.h"
#include "bases/Statistic.h"
#include "bases/SubBase.h"
#include "bases/SubNety.h"
#include "bases/VarsBase.h"
#include "storage/Errors.h"

namespace kessaro {

class TRegistryKey;

// A plain menu tree that the desktop program turns into menus.
struct TMenuEntry {
  enum TKind { meSubmenu, meItem, meSeparator };
  TKind Kind = meSubmenu;
  std::string Caption;
  std::function<void()> Action;
  std::vector<TMenuEntry> Children;
};

// A file the holder met that failed its checks. It is not used, except the variations base,
// whose sound variations still read.
// The detail of a file another program holds open for writing: not damage, but unread.
inline constexpr const char* kFileInUse = "in use by another program";
// The detail of a file the user may not read or write: not damage either.
inline constexpr const char* kPermissionDenied = "permission denied";

// Why `file`, whose open failed with errno `why`, was not read when that is no damage of its
// own: kFileInUse or kPermissionDenied; empty otherwise.
std::string UnreadDetail(const std::string& file, int why);

struct THolderDamage {
  enum TKind {
    dkPositionBase,
    dkVarsBase,
    dkSortIndex,
    dkNet,
    dkStatistic,
    dkSubBase,
    dkSubNet,
    dkGameBase
  };
  TKind Kind = dkNet;
  std::string File;
  std::uint32_t Errors = 0;  // the file's error bits
  TErrorOwner Owner = eoFile;
  std::string Detail;  // what the check found, when the bits do not say it all
  // Not read because another program holds it or the user may not open it: no damage.
  bool Unread() const { return Detail == kFileInUse || Detail == kPermissionDenied; }
  // "FILE: error text (detail)"; for a file not read "FILE: reason".
  std::string Text() const;
};

// The folder texts of the holder as the settings hold them.
struct THolderDirs {
  std::string GameBaseDir, PositionDir, VarsDir, IndexDirs, NetDirs, SubDirs;
  friend bool operator==(const THolderDirs&, const THolderDirs&) = default;
};

class TBaseHolder {
 public:
  using TProgress = std::function<void(const std::string& text)>;
  using TSortIndexFactory = std::function<std::unique_ptr<THolderSortIndex>(const std::string&)>;

  TBaseHolder();
  ~TBaseHolder();
  TBaseHolder(const TBaseHolder&) = delete;
  TBaseHolder& operator=(const TBaseHolder&) = delete;

  void SetGameBaseDir(const std::string& text);
  void SetPositionDir(const std::string& text);
  void SetVarsDir(const std::string& text);
  void SetIndexDirs(const std::string& text);
  void SetNetDirs(const std::string& text);
  void SetSubDirs(const std::string& text);
  // A holder that only looks (set before the folders): the position base is opened read-only
  // and nothing of the home is written or created.
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool ReadOnly() const { return readOnly_; }
  void LoadStatistics();
  void Analyze();

  // The start order (game base, position base, variations base, indexes, nets, sub bases,
  // then Analyze); after the options dialog another order, with Analyze only when changed.
  void ApplyStartDirs(const THolderDirs& dirs);
  void ApplyOptionsDirs(const THolderDirs& dirs);
  // Whether applying these folder texts would load anything anew; nothing is loaded.
  bool WouldChange(const THolderDirs& dirs) const;
  THolderDirs Dirs() const;

  // Calls onOpenNet / onOpenGamesList with the sub-net or sub base of the clicked item.
  TMenuEntry BuildMenu(const std::function<void(TSubNety*)>& onOpenNet,
                       const std::function<void(TSubBase*)>& onOpenGamesList) const;

  std::size_t SubBaseCount() const { return subBases_.size(); }
  TSubBase* SubBaseAt(std::size_t i) const { return i < subBases_.size() ? subBases_[i] : nullptr; }
  std::size_t SubNetCount() const { return subNets_.size(); }
  TSubNety* SubNetAt(std::size_t i) const { return i < subNets_.size() ? subNets_[i] : nullptr; }
  std::vector<THolderSortIndex*> SortIndexesOf(std::size_t i) const;
  // The games-list sort indexes of sub base i, in the same order.
  std::vector<TBaseSorting*> SortingsOf(std::size_t i) const;
  TSubNety* FusekiNet() const { return fusekiNet_; }
  TSubNety* JosekiNet() const { return josekiNet_; }
  // Opened writable (unless the holder is read-only) and mapped; saving is enabled before it
  // is freed, so that everything stored during the run is written at close, and a base
  // without changes is not written at all. A base whose ".pos" file fails its checks is
  // opened read-only and told as damage (with the copy its open kept): it is never written.
  TPositionBase* PositionBase() const { return positionBase_.get(); }
  TVarsBase* VarsBase() const { return varsBase_.get(); }
  // The game base of the game base folder ("Games.kgb" there), null when there is none.
  TGameBase* GameBase() const { return gameBaseFile_.get(); }
  // The sub base over the game base alone with the most sort indexes (a built one before the
  // holder's own), null without a game base.
  TSubBase* GameBaseSubBase() const;
  TSubBase* EmptySubBase() const { return emptySubBase_.get(); }
  TSubBase* VarsSubBase() const { return varsSubBase_.get(); }
  TSubBase* GameSubBase() const { return gameSubBase_.get(); }
  TSubBase* UserSubBase() const { return userSubBase_.get(); }
  TSubBase* AllSubBase() const { return allSubBase_.get(); }
  const std::vector<std::unique_ptr<TNetyFile>>& Nets() const { return nets_; }
  const std::vector<std::unique_ptr<TStatistic>>& Statistics() const { return statistics_; }
  const std::vector<std::unique_ptr<TSubBase>>& LoadedSubBases() const { return loadedSubBases_; }
  bool Changed() const { return changed_; }
  const std::string& PositionDir() const { return positionDir_; }
  const std::string& VarsDir() const { return varsDir_; }
  const std::string& NetDirs() const { return netDirs_; }
  const std::string& SubDirs() const { return subDirs_; }
  const std::string& IndexDirs() const { return indexDirs_; }
  const std::string& GameBaseDir() const { return gameBaseDir_; }

  // Every damaged file met by the loads that made the current state, in the order met.
  const std::vector<THolderDamage>& Damage() const { return damage_; }
  // An open checks cheaply (sizes, header checksums, identities); a statistic record or a
  // sort index entry or trie node is checked when it is read. This tells the damage those
  // reads met since the last call as damage of their files (OnDamage, Damage()); a file
  // already told is not told again.
  void ReportDamageMetInUse();

  TProgress OnProgress;
  // Told of each damaged file as it is met; without it the holder writes the damage's text
  // to standard error, so that damage is never only silently skipped.
  std::function<void(const THolderDamage&)> OnDamage;
  // Opens one sort index file; the real index reader unless a test replaces it.
  TSortIndexFactory SortIndexFactory;
  // Given to the position base: asked when saving finds too little free disk space.
  TPositionBase::TDiskFullHandler DiskFullHandler;
  // Given to the position base's comment and letter bases: asked whether to restore a missing
  // file from its backup (the workspace asks the user). Without it nothing is restored.
  TStringBase::TAskRestore AskRestore;
  // Menu captions go through the interface strings; identity without a translator.
  std::function<std::string(const std::string&)> Translate;

 private:
  void Report(const std::string& text) const;
  void AddDamage(THolderDamage damage);
  void ForgetDamage(std::initializer_list<THolderDamage::TKind> kinds);
  // Refuses statistics that no sub-net could own or whose root record exceeds its sub-net's
  // sequences, and gives the others their sub-net's bound for the records read later.
  void CheckStatistics(const std::vector<std::uint32_t>& subNetIds);
  // Forgets every list that refers into objects a setter is about to free.
  void ForgetBindings();
  void AddSubNetItems(TMenuEntry& menu, TSubNety* net,
                      const std::function<void(TSubNety*)>& onOpenNet) const;
  std::string Tr(const std::string& text) const { return Translate ? Translate(text) : text; }

  bool changed_ = false;
  bool readOnly_ = false;
  TGameSource* gameBase_ = nullptr;  // gameBaseFile_ when there is one
  std::unique_ptr<TGameBase> gameBaseFile_;
  TGameSource* userBase_ = nullptr;  // never filled
  std::unique_ptr<TVarsBase> varsBase_;
  std::unique_ptr<TPositionBase> positionBase_;
  std::unique_ptr<TSubBase> emptySubBase_, gameSubBase_, userSubBase_, varsSubBase_, allSubBase_;
  TSubNety* josekiNet_ = nullptr;
  std::vector<std::unique_ptr<TNetyFile>> nets_;
  std::vector<std::unique_ptr<TStatistic>> statistics_;
  std::vector<std::vector<std::unique_ptr<THolderSortIndex>>> sortIndexes_;
  std::vector<std::unique_ptr<TSubBase>> loadedSubBases_;
  std::vector<TSubBase*> subBases_;
  std::vector<std::unique_ptr<TSubNety>> loadedSubNets_;
  std::vector<std::unique_ptr<TSubNety>> builtSubNets_;
  std::vector<TSubNety*> subNets_;
  TSubNety* fusekiNet_ = nullptr;
  std::vector<THolderDamage> damage_;
  std::string positionDir_, varsDir_, netDirs_, subDirs_, indexDirs_, gameBaseDir_;
};

// The directory search of every loader: dirList split at ";", each folder (an empty one is
// the current folder) searched for regular files matching mask, subfolders too when
// recursive. The list stays sorted case-insensitively without duplicates; returns the number
// of entries added.
std::size_t FindFiles(const std::string& dirList, const std::string& mask, bool recursive,
                      std::vector<std::string>& list);

// The holder's settings values with their defaults under the user home; the older numbered
// net and sub base values are merged into the lists and deleted.
THolderDirs ReadHolderDirs(TRegistryKey& key);
void WriteHolderDirs(TRegistryKey& key, const THolderDirs& dirs);
// The database folders of a user home (HomeFolders.h).
THolderDirs DefaultHolderDirs(const std::string& home);

}  // namespace kessaro
