/*
 * Stores string sets on disk in two files. The holder file keeps records in 4-byte units behind a
 * sealed header, plus a chain of free blocks. The tag file keeps one fixed-size entry per ID,
 * giving each record's length and unit. Read, Write and Delete go through RecordOf, which checks a
 * tag entry against its record head before the data is used. Write rewrites a record in place when
 * its size class stays the same; otherwise it takes a free block of the new class or appends at
 * the end. Opening loads and checks the free chain, rebuilds an empty tag file from a walk of the
 * holder, and checks records for overlap or truncation; any error fails the open. The free chain
 * lives on disk (FreeHead and each free head's Link) and in memory (freeList_, freeByClass_,
 * freeUnits_), and FreeBlock and TakeBlock keep the two in step.
 */
#include "strings/StringBase.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "board/CheckSum.h"
#include "board/SealedHeader.h"
#include "platform/FileSystem.h"
#include "storage/ByteOrder.h"

namespace kessaro {
namespace {

// The CRC-16 of a 16-bit length followed by a 32-bit word: record headers and tag entries.
std::uint16_t PairCheck(std::uint16_t length, std::uint32_t word) {
  std::uint8_t bytes[6];
  // The layout is little-endian: the length in bytes 0-1 and the word in bytes 2-5.
  StoreLE16(bytes, length);
  StoreLE32(bytes + 2, word);
  return Crc16(bytes, sizeof bytes);
}

std::int64_t UnitOffset(std::uint32_t unit) {
  // Units are 4 bytes wide, so unit 10 starts at byte 40. The value is widened first so that large
  // units do not overflow 32 bits.
  return static_cast<std::int64_t>(unit) * 4;
}

// Largest data size of a file of at most 4 GiB.
constexpr std::uint64_t kMaxDataSize = 0xFFFFFFFFu - 4;

}  // namespace

bool TStringRecordHead::Valid() const {
  return Check == PairCheck(Length, Link);
}

// ---------------------------------------------------------------------------------------------
// Holder file

TStringHolderFile::TStringHolderFile() {
  SetSignature(kStringHolderSignature);
  SetGrowBy(kStringFileGrowBy);
  // Runs before each save and rewrites the header with the save time, except before a header is
  // loaded or when the file is read-only.
  OnBeforeSave = [this](TCustomMap&) {
    if (!headerLoaded_ || ReadOnly()) return;
    LastSaved = Now();
    WriteHeader();
  };
}

TStringHolderFile::~TStringHolderFile() {
  Close();  // while the header fields that OnBeforeSave writes still exist
}

void TStringHolderFile::Close() {
  TSaveMap::Close();
  // Cleared so that the save hook writes no header for a file whose header has not been loaded.
  headerLoaded_ = false;
}

bool TStringHolderFile::Open(const std::string& fileName) {
  created_ = false;
  headerLoaded_ = false;
  if (!TSaveMap::Open(fileName)) return false;
  if (headerLoaded_) return true;  // created just now
  // A writable empty file gets a fresh header instead of failing the load.
  if (!ReadOnly() && LogicalDataSize() == 0) {
    InitHeader();
    return true;
  }
  if (!LoadHeader()) {
    // A bad header marks the file corrupt and closes it without saving, so nothing is written over
    // it.
    MarkCorrupt();
    Discard();
    return false;
  }
  return true;
}

bool TStringHolderFile::CreateNew(const std::string& fileName) {
  created_ = false;
  headerLoaded_ = false;
  if (!TSaveMap::CreateNew(fileName)) return false;
  created_ = true;
  InitHeader();
  return true;
}

void TStringHolderFile::InitHeader() {
  CreatedTime = Now();
  LastSaved = 0;
  StringCount = 0;
  FreeHead = 0;
  MaxID = 0;
  // Set before WriteHeader, so from here on the save hook keeps the header current.
  headerLoaded_ = true;
  WriteHeader();
}

void TStringHolderFile::EncodeHeader(std::uint8_t* h) const {
  // Zero-filled first, so bytes outside the fields are zero when the block is sealed.
  std::fill(h, h + kStringHeaderSize, std::uint8_t{0});
  StoreDouble(h + kShCreated, CreatedTime);
  StoreDouble(h + kShLastSaved, LastSaved);
  StoreLE32(h + kShStringCount, static_cast<std::uint32_t>(StringCount));
  StoreLE32(h + kShFreeHead, FreeHead);
  StoreLE32(h + kShMaxID, MaxID);
  SealHeader(std::span<std::uint8_t>(h, kStringHeaderSize));
}

void TStringHolderFile::WriteHeader() {
  std::uint8_t h[kStringHeaderSize];
  EncodeHeader(h);
  Write(h, 0, kStringHeaderSize);
}

std::vector<std::uint8_t> TStringHolderFile::NewImage() {
  // A temporary object, never opened, used only to reuse EncodeHeader.
  TStringHolderFile fresh;
  fresh.CreatedTime = fresh.LastSaved = Now();
  std::vector<std::uint8_t> image(kSignatureSize + kStringHeaderSize);
  StoreLE32(image.data(), kStringHolderSignature);
  fresh.EncodeHeader(image.data() + kSignatureSize);
  return image;
}

bool TStringHolderFile::LoadHeader() {
  if (LogicalDataSize() < kStringHeaderSize) return false;
  std::uint8_t h[kStringHeaderSize];
  // A false result leaves the fields as they were and headerLoaded_ false.
  if (!ReadSealedHeader(*this, h)) return false;
  CreatedTime = LoadDouble(h + kShCreated);
  LastSaved = LoadDouble(h + kShLastSaved);
  StringCount = static_cast<std::int32_t>(LoadLE32(h + kShStringCount));
  FreeHead = LoadLE32(h + kShFreeHead);
  MaxID = LoadLE32(h + kShMaxID);
  headerLoaded_ = true;
  return true;
}

void TStringHolderFile::Discard() {
  // Closes with saving off so that nothing in memory reaches the file, then restores the caller's
  // setting.
  const bool saving = SaveEnabled();
  SetSaveEnabled(false);
  Close();
  SetSaveEnabled(saving);
}

TStringRecordHead TStringHolderFile::ReadHead(std::uint32_t unit) {
  std::uint8_t b[kRecordHeadSize];
  Read(b, UnitOffset(unit), kRecordHeadSize);
  return {LoadLE16(b), LoadLE16(b + 2), LoadLE32(b + 4)};
}

void TStringHolderFile::WriteHead(std::uint32_t unit, std::uint16_t length, std::uint32_t link) {
  std::uint8_t b[kRecordHeadSize];
  // The check covers length and link, the same pair that Valid recomputes.
  StoreLE16(b, PairCheck(length, link));
  StoreLE16(b + 2, length);
  StoreLE32(b + 4, link);
  Write(b, UnitOffset(unit), kRecordHeadSize);
}

// ---------------------------------------------------------------------------------------------
// Tag file

TStringTagFile::TStringTagFile() {
  SetSignature(kStringTagSignature);
  SetGrowBy(kStringFileGrowBy);
}

std::vector<std::uint8_t> TStringTagFile::NewImage() {
  std::vector<std::uint8_t> image(kSignatureSize);
  StoreLE32(image.data(), kStringTagSignature);
  return image;
}

bool TStringTagFile::ReadEntry(std::uint32_t id, TStringTagEntry& entry) {
  entry = {};
  std::uint8_t b[kTagEntrySize];
  // The entry for ID n sits at n * kTagEntrySize; no code here writes an entry for ID 0.
  Read(b, static_cast<std::int64_t>(id) * kTagEntrySize, kTagEntrySize);
  const std::uint16_t length = LoadLE16(b + 2);
  const std::uint32_t unit = LoadLE32(b + 4);
  // An all-zero entry means no record and is accepted without a check, matching the zero check
  // WriteEntry stores for it.
  if (length == 0 && unit == 0) return true;
  // Any other entry must carry the pair check; otherwise the result is false and entry stays
  // empty.
  if (LoadLE16(b) != PairCheck(length, unit)) return false;
  entry = {length, unit};
  return true;
}

void TStringTagFile::WriteEntry(std::uint32_t id, const TStringTagEntry& entry) {
  std::uint8_t b[kTagEntrySize];
  const bool empty = entry.Length == 0 && entry.Unit == 0;
  StoreLE16(b, empty ? 0 : PairCheck(entry.Length, entry.Unit));
  StoreLE16(b + 2, entry.Length);
  StoreLE32(b + 4, entry.Unit);
  Write(b, static_cast<std::int64_t>(id) * kTagEntrySize, kTagEntrySize);
}

void TStringTagFile::Clear() {
  // Zeroes up to the larger of LogicalDataSize and DataSize so that no stale entry survives, then
  // sets the data size to 0.
  const std::uint32_t size = std::max(LogicalDataSize(), DataSize());
  static const std::vector<std::uint8_t> zeros(65536, 0);
  for (std::uint32_t at = 0; at < size;) {
    // The bytes go in chunks of at most 65536, so 150000 bytes take writes of 65536, 65536 and
    // 18928.
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(zeros.size(), size - at));
    Write(zeros.data(), at, n);
    at += n;
  }
  SetDataSize(0);
}

// ---------------------------------------------------------------------------------------------
// String base

std::string ChangeFileExt(const std::string& name, const std::string& ext) {
  const auto slash = name.find_last_of('/');
  const auto dot = name.find_last_of('.');
  // A dot before the last slash belongs to a directory, so "a.d/file" gets ext appended.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ext;
  // Otherwise the extension is replaced: "base.txt" with ".x" gives "base.x".
  return name.substr(0, dot) + ext;
}

std::uint32_t TakeErrors(TStringBase* base) {
  // A null base reports ErrNoObject.
  return base != nullptr ? base->TakeErrors() : ErrNoObject;
}

TStringBase::TStringBase() {
  // Without an owner's handler a full disk gives up saving that file, as an unhooked save
  // map does (a hooked one would ask forever).
  holder_.OnDiskFull = [this](TCustomMap&) {
    if (OnDiskFull)
      OnDiskFull(*this);
    else
      holder_.SetSaveEnabled(false);
  };
  tags_.OnDiskFull = [this](TCustomMap&) {
    if (OnDiskFull)
      OnDiskFull(*this);
    else
      tags_.SetSaveEnabled(false);
  };
}

TStringBase::~TStringBase() {
  Close();
}

std::uint32_t TStringBase::TakeErrors() {
  // Merges the base's and both files' errors and clears all three.
  const std::uint32_t e = errors_ | tags_.TakeErrors() | holder_.TakeErrors();
  errors_ = 0;
  return e;
}

void TStringBase::SetSaveEnabled(bool value) {
  tags_.SetSaveEnabled(value);
  holder_.SetSaveEnabled(value);
}

void TStringBase::SetReadOnly(bool value) {
  // These settings take effect only while closed; while active they are ignored.
  if (!active_) readOnly_ = value;
}
void TStringBase::SetMappedTags(bool value) {
  if (!active_) mappedTags_ = value;
}
void TStringBase::SetHolderExt(const std::string& ext) {
  if (!active_) holderExt_ = ext;
}
void TStringBase::SetTagExt(const std::string& ext) {
  if (!active_) tagExt_ = ext;
}
void TStringBase::SetBackupExt(const std::string& ext) {
  if (!active_) backupExt_ = ext;
}

bool TStringBase::Open(const std::string& name) {
  return OpenFiles(name, false);
}

bool TStringBase::CreateNew(const std::string& name) {
  return OpenFiles(name, true);
}

bool TStringBase::OpenFiles(const std::string& name, bool create) {
  Close();
  tags_.SetReadOnly(readOnly_);
  tags_.SetMapped(mappedTags_);
  holder_.SetReadOnly(readOnly_);
  holder_.SetMapped(true);
  errors_ = 0;
  // Discards errors left from an earlier session, so the check after opening sees only this open's
  // errors.
  tags_.TakeErrors();
  holder_.TakeErrors();

  // Both files share the base name and differ only in extension.
  fileName_ = ChangeFileExt(name, holderExt_);
  const std::string tagName = ChangeFileExt(name, tagExt_);
  if (!create && !OfferRestore(name)) return false;
  // CreateNew empties existing files, so they count as created.
  holderExisted_ = !create && FileExists(fileName_);
  tagExisted_ = !create && FileExists(tagName);

  // The tag file is opened only after the holder opens.
  bool ok = create ? holder_.CreateNew(fileName_) : holder_.Open(fileName_);
  if (ok) ok = create ? tags_.CreateNew(tagName) : tags_.Open(tagName);
  if (!ok) {
    errors_ |= ErrOpenFailed;
    // Abandon closes without saving; Close then removes files this open created.
    Abandon();
    return false;
  }
  active_ = true;
  LoadFreeList();
  // An empty tag file is rebuilt from the holder's records.
  if (tags_.LogicalDataSize() == 0) RebuildIndex();
  // The overlap check reads every indexed record's header and checks the last one too.
  if (!readOnly_ || checkOverlaps_)
    CheckOverlaps();
  else
    CheckLastRecord();
  // Any error from loading, rebuilding or checking fails the whole open.
  if ((tags_.Errors() | holder_.Errors()) != 0) {
    errors_ |= ErrOpenFailed;
    Abandon();
    return false;
  }
  return true;
}

bool TStringBase::OfferRestore(const std::string& name) {
  const std::string holder = ChangeFileExt(name, holderExt_);
  const std::string backup = ChangeFileExt(holder, backupExt_);
  // The question is asked only when the holder is missing, a backup exists and a handler is set.
  if (FileExists(holder) || !FileExists(backup) || !OnAskRestore) return true;
  const std::string_view format = kRestoreQuestion;
  // The first %s in kRestoreQuestion is replaced by the holder's name.
  const auto at = format.find("%s");
  const std::string question =
      std::string(format.substr(0, at)) + holder + std::string(format.substr(at + 2));
  // If the user declines, this returns true and the open goes on without the backup; only a failed
  // copy stops it.
  if (OnAskRestore(*this, question) && !CopyFileNoOverwrite(backup, holder)) {
    errors_ = ErrOpenFailed;
    return false;
  }
  return true;
}

void TStringBase::Abandon() {
  const bool holderSaving = holder_.SaveEnabled();
  const bool tagSaving = tags_.SaveEnabled();
  holder_.SetSaveEnabled(false);
  tags_.SetSaveEnabled(false);
  Close();
  holder_.SetSaveEnabled(holderSaving);
  tags_.SetSaveEnabled(tagSaving);
}

void TStringBase::Close() {
  // A file this open created and that is not saved would be left as a bare unsigned stub
  // that no later open accepts: it goes.
  const bool dropHolder = holder_.Active() && !holderExisted_;
  const bool dropTags = tags_.Active() && !tagExisted_;
  ClearFreeList();
  tags_.Close();
  holder_.Close();
  // A created file is removed only when saving was off and nothing was saved since open.
  if (dropHolder && !holder_.SaveEnabled() && !holder_.SavedSinceOpen())
    RemoveFile(holder_.FileName());
  if (dropTags && !tags_.SaveEnabled() && !tags_.SavedSinceOpen()) RemoveFile(tags_.FileName());
  active_ = false;
}

void TStringBase::ClearFreeList() {
  freeList_.clear();
  freeByClass_.clear();
  freeUnits_.clear();
}

void TStringBase::LoadFreeList() {
  ClearFreeList();
  const std::uint32_t end = holder_.EndUnit();
  // Every block is checked before it joins the list: a block that is damaged, outside the
  // records, met twice or in fact a used record (its tag entry leads to it) ends the walk, so
  // that reuse never overwrites a record.
  for (std::uint32_t unit = holder_.FreeHead; unit != 0;) {
    if (unit < kStringFirstUnit || unit >= end || freeUnits_.count(unit) != 0) {
      holder_.MarkCorrupt();
      return;
    }
    const TStringRecordHead head = holder_.ReadHead(unit);
    if (!head.Valid() || static_cast<std::uint64_t>(unit) + RecordUnits(head.Length) > end) {
      holder_.MarkCorrupt();
      return;
    }
    TStringTagEntry tag;
    if (head.Link != 0 && head.Link <= kMaxStringID && tags_.ReadEntry(head.Link, tag) &&
        tag.Unit == unit) {
      holder_.MarkCorrupt();
      return;
    }
    freeList_.push_back({head.Length, unit});
    // Each class keeps iterators into freeList_ in chain order, so TakeBlock can find a block's
    // neighbour on the disk chain.
    freeByClass_[SizeClass(head.Length)].push_back(std::prev(freeList_.end()));
    freeUnits_.insert(unit);
    // A free head's link is the next free unit; 0 ends the chain.
    unit = head.Link;
  }
}

void TStringBase::CheckOverlaps() {
  struct Span {
    std::uint64_t from, to;
  };
  std::vector<Span> spans;
  spans.reserve(freeList_.size());
  for (const TStringFreeBlock& b : freeList_)
    spans.push_back({b.Unit, std::uint64_t{b.Unit} + RecordUnits(b.Length)});
  const std::uint32_t end = holder_.EndUnit();
  // IDs past kMaxStringID are not checked.
  const std::uint32_t ids = std::min(tags_.EntryCount(), kMaxStringID + 1);
  TStringTagEntry last;
  for (std::uint32_t id = 1; id < ids; ++id) {
    TStringTagEntry e;
    if (!tags_.ReadEntry(id, e)) continue;
    // Tracks the entry with the highest unit among those that read, whether or not it leads to its
    // record.
    if (e.Unit > last.Unit) last = e;
    // Entries that do not lead to their record are dealt with when they are used.
    if (e.Unit < kStringFirstUnit || e.Unit >= end) continue;
    const TStringRecordHead head = holder_.ReadHead(e.Unit);
    if (!head.Valid() || head.Length != e.Length || head.Link != id) continue;
    spans.push_back({e.Unit, std::uint64_t{e.Unit} + RecordUnits(e.Length)});
  }
  // A holder cut short has lost the record the tag file places last.
  if (last.Unit != 0 &&
      UnitOffset(last.Unit) + kRecordDataOffset + last.Length > holder_.LogicalDataSize()) {
    holder_.MarkCorrupt();
    return;
  }
  // Sorted by start, each span must begin at or after the end of the one before: [10,14) followed
  // by [13,20) overlaps.
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.from < b.from; });
  std::uint64_t reached = 0;
  for (const Span& span : spans) {
    if (span.from < reached) {
      holder_.MarkCorrupt();
      return;
    }
    reached = span.to;
  }
}

void TStringBase::CheckLastRecord() {
  const std::uint32_t ids = std::min(tags_.EntryCount(), kMaxStringID + 1);
  TStringTagEntry last;
  for (std::uint32_t id = 1; id < ids; ++id) {
    TStringTagEntry e;
    if (tags_.ReadEntry(id, e) && e.Unit > last.Unit) last = e;
  }
  if (last.Unit == 0) return;
  // The record's end is unit * 4 plus the data offset plus the length, compared with the holder's
  // logical size.
  const std::uint64_t end = UnitOffset(last.Unit) + kRecordDataOffset + last.Length;
  if (end > holder_.LogicalDataSize()) holder_.MarkCorrupt();
}

std::vector<TStringFreeBlock> TStringBase::FreeList() const {
  return {freeList_.begin(), freeList_.end()};
}

TStringBase::TRecordRef TStringBase::RecordOf(std::uint32_t id) {
  TRecordRef r;
  // An ID that is 0 or out of range gives a ref that is neither listed nor verified.
  if (id == 0 || id > kMaxStringID) return r;
  TStringTagEntry e;
  if (!tags_.ReadEntry(id, e)) {
    tags_.MarkCorrupt();
    // An entry with a bad check still counts as listed, so Delete clears it and Write does not
    // count it as a new string.
    r.listed = true;
    return r;
  }
  if (e.Unit == 0 && e.Length == 0) return r;
  r.listed = true;
  // A unit in the free list belongs to no record.
  if (e.Unit < kStringFirstUnit || e.Unit >= holder_.EndUnit() || freeUnits_.count(e.Unit) != 0) {
    tags_.MarkCorrupt();
    return r;
  }
  const TStringRecordHead head = holder_.ReadHead(e.Unit);
  if (!head.Valid()) {
    holder_.MarkCorrupt();
    return r;
  }
  // The head must point back to this ID with the same length; otherwise the tag entry is the one
  // at fault.
  if (head.Length != e.Length || head.Link != id) {
    tags_.MarkCorrupt();
    return r;
  }
  // The whole record must lie within the holder's data.
  if (UnitOffset(e.Unit) + kRecordDataOffset + e.Length > holder_.LogicalDataSize()) {
    holder_.MarkCorrupt();
    return r;
  }
  r.entry = e;
  r.verified = true;
  return r;
}

void TStringBase::Read(std::uint32_t id, std::unique_ptr<TStringSet>& set) {
  if (!active_) return;
  const TRecordRef r = RecordOf(id);
  if (!r.verified) {
    if (set) set->Clear();
    return;
  }
  if (!set) set = std::make_unique<TStringSet>();
  const std::int64_t at = UnitOffset(r.entry.Unit);
  // Reads the 2-byte data CRC and the text in one call.
  buffer_.resize(2 + std::size_t{r.entry.Length});
  holder_.Read(buffer_.data(), at + kRecordHeadSize, static_cast<std::uint32_t>(buffer_.size()));
  set->SetBuffer(buffer_.data() + 2, r.entry.Length);
  // A damaged text is kept as read (the set's readers walk it defensively) and reported.
  if (LoadLE16(buffer_.data()) != Crc16(buffer_.data() + 2, r.entry.Length)) holder_.MarkCorrupt();
}

void TStringBase::Read(std::uint32_t id, TStringSet& set) {
  if (!active_) return;
  std::unique_ptr<TStringSet> read;
  Read(id, read);
  if (read)
    set = std::move(*read);
  else
    set.Clear();
}

void TStringBase::WriteRecord(std::uint32_t unit, std::uint32_t id, const TStringSet& set) {
  // Write rejects sets longer than 0xFFFF bytes before calling, so the cast keeps the whole size.
  const auto length = static_cast<std::uint16_t>(set.Size());
  buffer_.resize(kRecordDataOffset + std::size_t{length});
  std::uint8_t* b = buffer_.data();
  StoreLE16(b, PairCheck(length, id));
  StoreLE16(b + 2, length);
  StoreLE32(b + 4, id);
  // The data CRC follows the head, and the text starts at kRecordDataOffset.
  StoreLE16(b + 8, Crc16(set.Buffer().data(), length));
  if (length != 0) std::memcpy(b + kRecordDataOffset, set.Buffer().data(), length);
  holder_.Write(b, UnitOffset(unit), static_cast<std::uint32_t>(buffer_.size()));
}

void TStringBase::FreeBlock(std::uint16_t length, std::uint32_t unit) {
  // The block joins the front of the chain: its head links to the old FreeHead and keeps the
  // record's length.
  holder_.WriteHead(unit, length, holder_.FreeHead);
  holder_.FreeHead = unit;
  freeList_.push_front({length, unit});
  // The block also goes to the front of its class, so the class order matches the chain order.
  freeByClass_[SizeClass(length)].push_front(freeList_.begin());
  freeUnits_.insert(unit);
}

std::uint32_t TStringBase::TakeBlock(std::uint32_t sizeClass) {
  const auto found = freeByClass_.find(sizeClass);
  // Returns 0 when the class has no free block.
  if (found == freeByClass_.end() || found->second.empty()) return 0;
  const TFreeChain::iterator block = found->second.front();
  found->second.pop_front();
  const auto after = std::next(block);
  const std::uint32_t next = after == freeList_.end() ? 0 : after->Unit;
  // Unlinking from the disk chain: the first block moves FreeHead; any other block has its
  // predecessor's head rewritten to skip it.
  if (block == freeList_.begin()) {
    holder_.FreeHead = next;
  } else {
    const TStringFreeBlock& previous = *std::prev(block);
    holder_.WriteHead(previous.Unit, previous.Length, next);
  }
  const std::uint32_t unit = block->Unit;
  freeUnits_.erase(unit);
  freeList_.erase(block);
  return unit;
}

void TStringBase::Write(std::uint32_t id, const TStringSet* set) {
  if (!active_ || readOnly_ || id == 0) return;
  if (id > kMaxStringID) {
    tags_.AddErrors(ErrIO);  // its tag entry would lie beyond the largest file
    return;
  }
  // MaxID grows even when this write then deletes or fails.
  holder_.MaxID = std::max(holder_.MaxID, id);
  if (set == nullptr || set->Empty()) {
    Delete(id);
    return;
  }
  if (set->Size() > 0xFFFF) {
    errors_ |= ErrTooLong;
    return;
  }
  const auto length = static_cast<std::uint16_t>(set->Size());
  const TRecordRef r = RecordOf(id);
  std::uint32_t unit = 0;
  // Within the same size class the record is rewritten in place.
  if (r.verified && SizeClass(r.entry.Length) == SizeClass(length)) {
    unit = r.entry.Unit;
  } else {
    const auto fit = freeByClass_.find(SizeClass(length));
    const bool reuse = fit != freeByClass_.end() && !fit->second.empty();
    const std::uint32_t endUnit = std::max(holder_.EndUnit(), kStringFirstUnit);
    // Appending fails only when no free block fits and growing would pass kMaxDataSize bytes.
    if (!reuse && (static_cast<std::uint64_t>(endUnit) + RecordUnits(length)) * 4 > kMaxDataSize) {
      holder_.AddErrors(ErrIO);  // the holder file cannot grow past 4 GiB
      return;
    }
    // The old record is freed only after the size check passes, so a failed write leaves it
    // intact. Only an unlisted ID raises the count.
    if (r.verified)
      FreeBlock(r.entry.Length, r.entry.Unit);
    else if (!r.listed)
      ++holder_.StringCount;
    // The freed block is of another size class, so TakeBlock cannot hand it back here.
    unit = reuse ? TakeBlock(SizeClass(length)) : endUnit;
  }
  WriteRecord(unit, id, *set);
  tags_.WriteEntry(id, {length, unit});
}

void TStringBase::Delete(std::uint32_t id) {
  if (!active_ || readOnly_) return;
  const TRecordRef r = RecordOf(id);
  if (!r.listed) return;
  // An entry that leads to no record of its own is dropped without freeing what it names.
  if (r.verified) FreeBlock(r.entry.Length, r.entry.Unit);
  // The count falls for every listed entry, broken ones included, matching how Write counts.
  --holder_.StringCount;
  tags_.WriteEntry(id, {});
}

void TStringBase::ForEachRecord(const std::function<void(const TStringRecordInfo&)>& visit) {
  if (!active_) return;
  const std::uint32_t end = holder_.EndUnit();
  const std::uint64_t dataSize = holder_.LogicalDataSize();
  std::vector<std::uint8_t> data;
  bool resync = false;
  // The walk steps by each record's size; after a bad head it steps one unit at a time.
  for (std::uint32_t unit = kStringFirstUnit; unit < end;) {
    TStringRecordInfo info;
    info.Unit = unit;
    info.Head = holder_.ReadHead(unit);
    info.StoredHeadCheck = info.Head.Check;
    info.HeadCheck = PairCheck(info.Head.Length, info.Head.Link);
    const std::uint32_t units = RecordUnits(info.Head.Length);
    info.HeadOk = info.Head.Valid() && static_cast<std::uint64_t>(unit) + units <= end;
    info.Free = freeUnits_.count(unit) != 0;
    if (info.HeadOk && !info.Free) {
      const std::uint64_t at = static_cast<std::uint64_t>(unit) * 4;
      // The data check is read only when the whole record lies within the data.
      if (at + kRecordDataOffset + info.Head.Length <= dataSize) {
        data.resize(2 + std::size_t{info.Head.Length});
        holder_.Read(data.data(), UnitOffset(unit) + kRecordHeadSize,
                     static_cast<std::uint32_t>(data.size()));
        info.StoredDataCheck = LoadLE16(data.data());
        info.DataCheck = Crc16(data.data() + 2, info.Head.Length);
        info.DataOk = info.StoredDataCheck == info.DataCheck;
      }
      // Inside damaged bytes only a record that checks completely resynchronises the walk.
      if (resync && !info.DataOk) info.HeadOk = false;
    }
    if (!info.HeadOk) {
      // Only the first bad unit of a damaged run is reported.
      if (!resync) visit(info);
      resync = true;
      ++unit;
      continue;
    }
    resync = false;
    if (!info.Free && info.Head.Link != 0 && info.Head.Link <= kMaxStringID) {
      TStringTagEntry tag;
      // A record counts as indexed only when its tag entry leads back to it with the same length.
      info.Indexed = tags_.ReadEntry(info.Head.Link, tag) && tag.Unit == unit &&
                     tag.Length == info.Head.Length;
    }
    visit(info);
    unit += units;
  }
}

void TStringBase::RebuildIndex() {
  // There is nothing to rebuild when the holder holds no more than its header.
  if (!active_ || readOnly_ || holder_.LogicalDataSize() <= kStringHeaderSize) return;
  tags_.Clear();
  std::int32_t count = 0;
  ForEachRecord([&](const TStringRecordInfo& r) {
    if (!r.HeadOk) {
      holder_.MarkCorrupt();
      return;
    }
    if (r.Free) return;
    if (r.Head.Link == 0 || r.Head.Link > kMaxStringID) {
      holder_.MarkCorrupt();
      return;
    }
    if (!r.DataOk) holder_.MarkCorrupt();  // indexed all the same: its ID still owns it
    tags_.WriteEntry(r.Head.Link, {r.Head.Length, r.Unit});
    // IDs handed out later must not collide with what the records hold.
    holder_.MaxID = std::max(holder_.MaxID, r.Head.Link);
    ++count;
  });
  // A count that differs from the header's StringCount is reported, not corrected.
  if (count != holder_.StringCount) errors_ |= ErrCountMismatch;
}

}  // namespace kessaro
