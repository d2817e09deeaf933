/*
 * Implements two file classes. TCustomMap reads and writes a file with a four-byte signature,
 * either through a memory view or with positioned I/O. TCustomSaveMap keeps every change in
 * private pages and places a complete new image only in Flush. Both turn a data offset into a file
 * position by adding 4, and both report failures only as bits in errors_. In the save map, the
 * base Open, Close and Read reach the derived versions through virtual calls. So Close writes the
 * signature into the private pages before the OnBeforeClose hook runs Flush.
 */
#include "storage/FileMapping.h"

#include "storage/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace kessaro {
namespace {

// Size of the zero buffer that fills a gap when writing past the end of an unmapped file.
constexpr std::uint32_t kZeroBlock = 65536;
// Margin that HasFreeSpace asks for beyond the new image (32 KiB).
constexpr std::uint64_t kSaveReserve = 0x8000;
// Pages gathered for each write of the side file: 16 × 4096 = 64 KiB.
constexpr std::size_t kSaveChunkPages = 16;
// File sizes and positions are kept in 32 bits, so nothing may pass 4 GiB − 1.
constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFu;

}  // namespace

// A null map reports ErrNoObject instead of being dereferenced.
std::uint32_t TakeErrors(TCustomMap* map) {
  return map != nullptr ? map->TakeErrors() : ErrNoObject;
}

// ---------------------------------------------------------------------------------------------
// TCustomMap

TCustomMap::TCustomMap() = default;

TCustomMap::~TCustomMap() {
  // For a TCustomSaveMap, its own destructor has already closed the file, so active_ is false by
  // the time this runs.
  TCustomMap::Close();
}

std::uint32_t TCustomMap::TakeErrors() {
  const std::uint32_t e = errors_;
  errors_ = 0;
  return e;
}

TCustomMap& TCustomMap::MarkCorrupt() {
  errors_ |= ErrCorrupt;
  return *this;
}

// This setter and the three after it take effect only while no file is open.
void TCustomMap::SetFileFlags(std::uint32_t flags) {
  if (!active_) fileFlags_ = flags;
}
void TCustomMap::SetSignature(std::uint32_t signature) {
  if (!active_) signature_ = signature;
}
void TCustomMap::SetMapped(bool mapped) {
  if (!active_) mapped_ = mapped;
}
void TCustomMap::SetReadOnly(bool readOnly) {
  if (!active_) readOnly_ = readOnly;
}
void TCustomMap::SetDataSize(std::uint32_t size) {
  // The logical size includes the signature, so a data size of 100 gives a fileSize_ of 104; the
  // limit keeps size + 4 from overflowing 32 bits. Only fileSize_ changes: a mapped file is cut to
  // it at the next Unmap, an unmapped one at Close.
  if (active_ && !readOnly_ && size <= kMaxFileSize - 4) fileSize_ = size + 4;
}

bool TCustomMap::HasFreeSpace() {
  return true;
}

bool TCustomMap::MapRange(std::uint64_t size, bool writable, bool writableView) {
  if (size == 0) return true;  // nothing to map (an empty file)
  // This bound is what lets the size be stored in mapSize_ below.
  if (size > kMaxFileSize) {
    errors_ |= ErrMapping;
    return false;
  }
  if (writable) {
    // Allocate every block the mapping covers before it is touched: a write through a map
    // into a hole that the disk cannot back is a SIGBUS, a failed reservation only an error.
    if (!ReserveSpace(fileHandle_, 0, size)) {
      errors_ |= ErrMapping;
      // Any growth the failed reservation left beyond the logical size is cut off again.
      if (const auto physical = FileSizeOf(fileHandle_); physical && *physical > fileSize_)
        SetEndOfFile(fileHandle_, fileSize_);
      return false;
    }
  }
  void* view = MapFile(fileHandle_, static_cast<std::size_t>(size), writableView);
  if (view == nullptr) {
    errors_ |= ErrMapping;
    return false;
  }
  view_ = static_cast<std::uint8_t*>(view);
  mapSize_ = static_cast<std::uint32_t>(size);
  return true;
}

void TCustomMap::ReleaseView() {
  // A failed unmap is recorded, but the view is forgotten either way.
  if (view_ != nullptr && !UnmapFile(view_, mapSize_)) errors_ |= ErrIO;
  view_ = nullptr;
  mapSize_ = 0;
}

void TCustomMap::Unmap() {
  const bool had = view_ != nullptr;
  ReleaseView();
  // A writable view reaches growBy_ bytes past the data, so unmapping cuts the file back to
  // fileSize_ and the reserved tail does not stay on disk.
  if (had && active_ && !readOnly_) {
    if (!SetEndOfFile(fileHandle_, fileSize_)) errors_ |= ErrIO;
  }
}

void TCustomMap::ReleasePages(std::int64_t offset, std::uint64_t count) {
  // Offsets below −4 would lie before the file's first byte. Data offset −4 is file byte 0, so
  // start is offset + 4, and the count is clipped to the view.
  if (view_ == nullptr || offset < -static_cast<std::int64_t>(kSignatureSize)) return;
  const std::uint64_t start = static_cast<std::uint64_t>(offset) + kSignatureSize;
  if (start >= mapSize_) return;
  ReleaseMappedPages(view_, static_cast<std::size_t>(start),
                     static_cast<std::size_t>(std::min<std::uint64_t>(count, mapSize_ - start)));
}

void TCustomMap::MapView() {
  Unmap();
  if (readOnly_) {
    MapRange(fileSize_, false, false);
  } else {
    // The writable view covers growBy_ bytes beyond the data, so writes inside that margin need no
    // remap. With the default 0x20000, a 1000-byte file is mapped as 132072 bytes.
    MapRange(static_cast<std::uint64_t>(fileSize_) + growBy_, true, true);
  }
}

bool TCustomMap::Open(const std::string& fileName) {
  // A missing file is created instead, which fails for a read-only map.
  if (!FileExists(fileName)) return CreateNew(fileName);
  Close();
  errors_ = 0;
  // Readers share the file with other readers; a writer holds it exclusively.
  fileHandle_ = readOnly_ ? OpenFile(fileName, TFileAccess::faRead, TFileCreation::fcOpenExisting,
                                     TFileShare::fsShareRead)
                          : OpenFile(fileName, TFileAccess::faReadWrite,
                                     TFileCreation::fcOpenAlways, TFileShare::fsExclusive);
  active_ = fileHandle_ != kInvalidHandle;
  // A failed open still remembers the name.
  if (!active_) {
    fileName_ = fileName;
    return false;
  }
  const auto size = FileSizeOf(fileHandle_);
  // A size that cannot be read, or one beyond the 32-bit range, is refused with ErrIO and a size
  // of zero.
  if (!size || *size > kMaxFileSize) {
    fileSize_ = 0;
    errors_ = ErrIO;
  } else {
    fileSize_ = static_cast<std::uint32_t>(*size);
  }
  if (mapped_ && errors_ == 0) MapView();
  // The signature is checked only when the file holds at least four bytes and a signature was set;
  // a zero signature accepts any file.
  if (errors_ == 0 && fileSize_ > 3) {
    std::uint8_t bytes[4] = {};
    if (mapped_ && view_ != nullptr) {
      std::memcpy(bytes, view_, 4);
    } else if (!ReadAt(fileHandle_, bytes, 4, 0)) {
      errors_ |= ErrIO;
    }
    if (errors_ == 0 && signature_ != 0 && LoadLE32(bytes) != signature_) errors_ |= ErrFormat;
  }
  // A read-only file too short for a signature is rejected. A writable one is treated as holding
  // one, and Close then writes it.
  if (fileSize_ < 4) {
    if (readOnly_)
      errors_ |= ErrFormat;
    else
      fileSize_ = 4;
  }
  // Any error leaves the map closed, so a true result means an open file without errors; the name
  // is kept either way.
  if (errors_ != 0) Close();
  fileName_ = fileName;
  return active_;
}

bool TCustomMap::CreateNew(const std::string& fileName) {
  Close();
  errors_ = 0;
  if (readOnly_) return false;
  // fcCreateAlways empties an existing file. The logical size starts at 4 for the signature that
  // Close writes.
  fileHandle_ = OpenFile(fileName, TFileAccess::faReadWrite, TFileCreation::fcCreateAlways,
                         TFileShare::fsExclusive);
  active_ = fileHandle_ != kInvalidHandle;
  fileName_ = fileName;
  if (!active_) return false;
  fileSize_ = 4;
  if (mapped_) MapView();
  if (errors_ != 0) Close();
  return active_;
}

void TCustomMap::Close() {
  if (active_) {
    if (!readOnly_) {
      // Only a signature that differs is written, so that an unchanged file stays unchanged.
      std::uint8_t bytes[4];
      std::uint8_t held[4];
      StoreLE32(bytes, signature_);
      // Read and Write are virtual. In the save map this compares against and writes into the
      // private pages, which the OnBeforeClose flush then saves.
      Read(held, -4, 4);
      if (std::memcmp(bytes, held, 4) != 0 || fileSize_ < 4) Write(bytes, -4, 4);
      if (!mapped_) {
        const auto physical = FileSizeOf(fileHandle_);
        // Cut as well as extend, so that the closed file has exactly its logical size.
        if (!physical || (*physical != fileSize_ && !SetEndOfFile(fileHandle_, fileSize_)))
          errors_ |= ErrIO;
      }
      // Runs after the signature is written and before the view and handle go away, so the hook
      // can still read and write the file.
      if (OnBeforeClose) OnBeforeClose(*this);
    }
    // For a mapped writable file, Unmap also cuts the file to fileSize_.
    if (view_ != nullptr) Unmap();
    if (fileHandle_ != kInvalidHandle && !CloseFile(fileHandle_)) errors_ |= ErrIO;
  }
  fileHandle_ = kInvalidHandle;
  active_ = false;
  fileSize_ = 0;
  mapSize_ = 0;
}

void TCustomMap::Read(void* buffer, std::int64_t offset, std::uint32_t count) {
  if (count == 0) return;
  // Data offset −4 with count 4 reads file bytes 0 to 3. Anything outside the logical size, or
  // beyond the view, reads as zeros; only a failed positioned read adds ErrIO.
  const std::int64_t pos = offset + 4;
  const std::int64_t end = pos + static_cast<std::int64_t>(count);
  const bool inside = active_ && pos >= 0 && end <= static_cast<std::int64_t>(fileSize_);
  if (inside && mapped_) {
    if (view_ != nullptr && end <= static_cast<std::int64_t>(mapSize_)) {
      std::memcpy(buffer, view_ + pos, count);
      return;
    }
  } else if (inside) {
    if (ReadAt(fileHandle_, buffer, count, static_cast<std::uint64_t>(pos))) return;
    errors_ |= ErrIO;
  }
  std::memset(buffer, 0, count);
}

void TCustomMap::Write(const void* buffer, std::int64_t offset, std::uint32_t count) {
  if (!active_ || readOnly_ || count == 0) return;
  const std::int64_t pos = offset + 4;
  const std::int64_t end = pos + static_cast<std::int64_t>(count);
  if (pos < 0 || end > static_cast<std::int64_t>(kMaxFileSize)) {
    errors_ |= ErrIO;
    return;
  }
  if (mapped_) {
    if (view_ == nullptr) return;
    // A write beyond the view remaps larger. growBy_ is raised for one MapView, so the new view
    // covers fileSize_ + growBy_ + end − mapSize_ bytes. That equals end when fileSize_ is
    // unchanged since the last map: 100 + 131072 + 140000 − 131172 = 140000. Pointers from Data()
    // are stale afterwards, hence OnRemap.
    if (static_cast<std::int64_t>(mapSize_) < end) {
      const std::uint32_t saved = growBy_;
      const std::uint64_t wanted =
          static_cast<std::uint64_t>(growBy_) + static_cast<std::uint64_t>(end) - mapSize_;
      growBy_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, kMaxFileSize));
      MapView();
      growBy_ = saved;
      if (OnRemap) OnRemap(*this);
      // A remap that fails or still falls short closes the file, so later writes are dropped.
      if (errors_ != 0 || view_ == nullptr || static_cast<std::int64_t>(mapSize_) < end) {
        errors_ |= ErrMapping;
        Close();
        return;
      }
    }
    // The view past fileSize_ can still hold bytes left there after SetDataSize shrank it, so the
    // gap before pos is zeroed.
    if (pos > static_cast<std::int64_t>(fileSize_))
      std::memset(view_ + fileSize_, 0, static_cast<std::size_t>(pos - fileSize_));
    std::memcpy(view_ + pos, buffer, count);
  } else {
    // A write past the end first fills the gap with zeros in 64 KiB blocks, so the gap never keeps
    // old bytes.
    if (pos > static_cast<std::int64_t>(fileSize_)) {
      const auto physical = FileSizeOf(fileHandle_);
      if (!physical) {
        errors_ |= ErrIO;
        return;
      }
      // From the logical end when the file is longer, else from its physical end.
      std::uint64_t from = std::min<std::uint64_t>(*physical, fileSize_);
      static const std::vector<std::uint8_t> zeros(kZeroBlock, 0);
      while (from < static_cast<std::uint64_t>(pos)) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kZeroBlock, pos - from));
        if (!WriteAt(fileHandle_, zeros.data(), n, from)) {
          errors_ |= ErrIO;
          return;
        }
        from += n;
      }
    }
    if (!WriteAt(fileHandle_, buffer, count, static_cast<std::uint64_t>(pos))) {
      errors_ |= ErrIO;
      return;
    }
  }
  // Writes inside the data never shrink the logical size.
  fileSize_ = std::max(fileSize_, static_cast<std::uint32_t>(end));
}

void TCustomMap::ReadFilePage(std::uint32_t page, std::uint8_t* out) {
  // Page p starts at file byte p × 4096, which is data offset start − 4.
  const std::int64_t start = static_cast<std::int64_t>(page) * kSavePageSize;
  // The qualified calls bypass the save map's private pages and read the file as it is. A page
  // that reaches past fileSize_ is not inside it, so the first read gives all zeros and the second
  // reads the covered part. With fileSize_ 5000, page 1 gets zeros and then its first 904 bytes.
  TCustomMap::Read(out, start - 4, kSavePageSize);
  if (start < static_cast<std::int64_t>(fileSize_) &&
      static_cast<std::int64_t>(fileSize_) < start + kSavePageSize) {
    TCustomMap::Read(out, start - 4, static_cast<std::uint32_t>(fileSize_ - start));
  }
}

// ---------------------------------------------------------------------------------------------
// TCustomSaveMap

TCustomSaveMap::TCustomSaveMap() {
  fileFlags_ = kFileFlagRandomAccess | kFileFlagWriteThrough;
  // Every Close of a writable save map therefore saves the pending pages.
  OnBeforeClose = [this](TCustomMap&) { Flush(); };
}

TCustomSaveMap::~TCustomSaveMap() {
  TCustomSaveMap::Close();
}

std::size_t TCustomSaveMap::PendingPages() const {
  return static_cast<std::size_t>(
      std::count_if(pages_.begin(), pages_.end(), [](const auto& p) { return p != nullptr; }));
}

void TCustomSaveMap::MapView() {
  Unmap();
  if (!readOnly_) {
    // A new or short file is extended to the size the mapping covers ("created" as such).
    const auto physical = FileSizeOf(fileHandle_);
    if (!physical) {
      errors_ |= ErrIO;
      return;
    }
    if (*physical < fileSize_ && !SetEndOfFile(fileHandle_, fileSize_)) {
      errors_ |= ErrMapping;
      return;
    }
  }
  // The view is read-only: changes go to the private pages, never through the map.
  MapRange(fileSize_, false, false);
}

bool TCustomSaveMap::Open(const std::string& fileName) {
  savedSinceOpen_ = false;
  // The base Open closes through the virtual Close, which zeroes logicalSize_, or creates through
  // the virtual CreateNew. Either way the max leaves logicalSize_ equal to fileSize_.
  const bool ok = TCustomMap::Open(fileName);
  logicalSize_ = std::max(logicalSize_, fileSize_);
  return ok;
}

bool TCustomSaveMap::CreateNew(const std::string& fileName) {
  savedSinceOpen_ = false;
  const bool ok = TCustomMap::CreateNew(fileName);
  logicalSize_ = fileSize_;
  return ok;
}

void TCustomSaveMap::Close() {
  // A prepared save that was never finished has its side file removed first; otherwise PrepareSide
  // would refuse the close flush.
  if (HasSide()) DropSide(false);
  // closing_ stops AdoptSide from mapping the new image while the file is being closed.
  closing_ = true;
  TCustomMap::Close();
  closing_ = false;
  // Pages that were not saved are discarded here.
  pages_.clear();
  logicalSize_ = 0;
  forceSave_ = false;
}

void TCustomSaveMap::SetDataSize(std::uint32_t size) {
  if (active_ && !readOnly_ && size <= kMaxFileSize - 4) {
    // Only the image's size changes. fileSize_ keeps the file's size until a save, and Changed
    // sees the difference; a smaller size cuts the saved image.
    logicalSize_ = size + 4;
    ++writes_;
  }
}

bool TCustomSaveMap::HasFreeSpace() {
  // Free space that cannot be found out counts as none.
  const std::uint64_t needed = static_cast<std::uint64_t>(logicalSize_) + kSaveReserve;
  const auto available = FreeSpace(ResolvePath(fileName_));
  return available && needed < *available;
}

void TCustomSaveMap::Read(void* buffer, std::int64_t offset, std::uint32_t count) {
  // A read-only map never has private pages.
  if (readOnly_) {
    TCustomMap::Read(buffer, offset, count);
    return;
  }
  if (count == 0) return;
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::int64_t pos = offset + 4;
  const std::int64_t end = pos + static_cast<std::int64_t>(count);
  // Offsets before the signature read as zeros without an error.
  if (pos < 0) {
    std::memset(buffer, 0, count);
    return;
  }
  // The range is taken page by page. Offset 4090 with count 10 gives pos 4094: two bytes come from
  // page 0 and eight from page 1.
  while (pos < end) {
    const auto page = static_cast<std::size_t>(pos / kSavePageSize);
    const auto within = static_cast<std::size_t>(pos % kSavePageSize);
    const auto piece = static_cast<std::uint32_t>(
        std::min<std::int64_t>(end - pos, static_cast<std::int64_t>(kSavePageSize - within)));
    if (page < pages_.size() && pages_[page] != nullptr) {
      std::memcpy(out, pages_[page]->data() + within, piece);
    } else {
      // A page without a private copy reads as the file holds it: the part beyond the end
      // of the file (the logical size may be larger) is zero, the part before it is not.
      const std::int64_t inFile =
          std::clamp<std::int64_t>(static_cast<std::int64_t>(fileSize_) - pos, 0, piece);
      // With fileSize_ 5000, pos 4990 and a piece of 20, ten bytes come from the file and ten are
      // zero.
      if (inFile > 0) TCustomMap::Read(out, pos - 4, static_cast<std::uint32_t>(inFile));
      if (inFile < piece) std::memset(out + inFile, 0, static_cast<std::size_t>(piece - inFile));
    }
    out += piece;
    pos += piece;
  }
}

void TCustomSaveMap::Write(const void* buffer, std::int64_t offset, std::uint32_t count) {
  if (!active_ || readOnly_ || count == 0) return;
  // The count rises before the range check, so a refused write still changes Writes().
  ++writes_;
  const auto* in = static_cast<const std::uint8_t*>(buffer);
  std::int64_t pos = offset + 4;
  const std::int64_t end = pos + static_cast<std::int64_t>(count);
  if (pos < 0 || end > static_cast<std::int64_t>(kMaxFileSize)) {
    errors_ |= ErrIO;
    return;
  }
  const auto lastPage = static_cast<std::size_t>(end / kSavePageSize);
  // The slot vector grows with growBy_ / 4096 spare slots (32 with the default), so a run of
  // appends does not resize it at every page.
  if (pages_.size() < lastPage + 1) pages_.resize(growBy_ / kSavePageSize + lastPage + 1);
  while (pos < end) {
    const auto page = static_cast<std::size_t>(pos / kSavePageSize);
    const auto within = static_cast<std::size_t>(pos % kSavePageSize);
    const auto piece = static_cast<std::size_t>(
        std::min<std::int64_t>(end - pos, static_cast<std::int64_t>(kSavePageSize - within)));
    // The first write to a page copies it from the file, so a partial write keeps the rest of the
    // page as the file held it.
    if (pages_[page] == nullptr) {
      pages_[page] = std::make_unique<TPage>();
      ReadFilePage(static_cast<std::uint32_t>(page), pages_[page]->data());
    }
    std::memcpy(pages_[page]->data() + within, in, piece);
    in += piece;
    pos += static_cast<std::int64_t>(piece);
  }
  logicalSize_ = std::max(logicalSize_, static_cast<std::uint32_t>(end));
}

bool TCustomSaveMap::Changed() const {
  // Any private page counts, even one rewritten with its old bytes.
  if (logicalSize_ != fileSize_ || forceSave_) return true;
  return std::any_of(pages_.begin(), pages_.end(), [](const auto& p) { return p != nullptr; });
}

void TCustomSaveMap::StampSignature() {
  if (!active_ || readOnly_) return;
  std::uint8_t bytes[4];
  std::uint8_t held[4];
  StoreLE32(bytes, signature_);
  // Goes through the private pages. Skipping an equal signature keeps page 0 from becoming a
  // private page and the image from counting as changed.
  Read(held, -4, 4);
  if (std::memcmp(bytes, held, 4) != 0) Write(bytes, -4, 4);
}

std::string TCustomSaveMap::TargetPath() const {
  return ResolvePath(fileName_);
}

void TCustomSaveMap::Flush() {
  if (!active_ || readOnly_ || !Changed()) return;
  if (!PrepareSide()) return;
  // The rename replaces the file in one step. On failure the side file is removed and the pages
  // stay for a later save.
  if (!RenameFile(SidePath(), TargetPath())) {
    errors_ |= ErrIO;
    DropSide(false);
    return;
  }
  // From here the new image is the file; a failed folder sync only weakens durability.
  if (!SyncFolderOf(TargetPath())) errors_ |= ErrIO;
  AdoptSide();
}

bool TCustomSaveMap::PrepareSide() {
  // A side file that is prepared but not finished blocks a second one.
  if (!active_ || readOnly_ || HasSide()) return false;
  // The hook may turn saving off before anything is written.
  if (OnBeforeSave) OnBeforeSave(*this);
  if (!saveEnabled_) return false;
  if (!HasFreeSpace()) {
    // The handler is called again until there is room or it turns saving off. Without a handler,
    // saving is turned off until SetSaveEnabled turns it back on.
    if (OnDiskFull) {
      do {
        OnDiskFull(*this);
      } while (saveEnabled_ && !HasFreeSpace());
    } else {
      saveEnabled_ = false;
    }
  }
  if (!saveEnabled_) return false;
  return WriteSide();
}

void TCustomSaveMap::FinishSide(bool placed, bool keep) {
  if (!HasSide()) return;
  if (placed) {
    // The commit put the side file in place, so it becomes the open file as after Flush.
    AdoptSide();
  } else {
    errors_ |= ErrIO;
    DropSide(keep);
  }
}

void TCustomSaveMap::DropSide(bool keep) {
  // The side file's path is removed unless it is kept for a pending commit.
  CloseFile(sideHandle_);
  sideHandle_ = kInvalidHandle;
  if (!keep) RemoveFile(SidePath());
}

void TCustomSaveMap::AdoptSide() {
  // The old handle refers to the image the rename replaced, so it is closed and the side handle
  // takes its place. The file now holds every page, so the pages are dropped and fileSize_ takes
  // the logical size.
  ReleaseView();
  if (!CloseFile(fileHandle_)) errors_ |= ErrIO;
  fileHandle_ = sideHandle_;
  sideHandle_ = kInvalidHandle;
  fileSize_ = logicalSize_;
  pages_.clear();
  forceSave_ = false;
  savedSinceOpen_ = true;
  // A mapped file gets a view of the new image, except during Close.
  if (mapped_ && !closing_) MapView();
}

bool TCustomSaveMap::WriteSide() {
  const std::string side = SidePath();
  // The exclusive lock on the file means no other writer owns the side file: what is left
  // there is the remnant of an interrupted save.
  RemoveFile(side);
  const TFileHandle out =
      OpenFile(side, TFileAccess::faReadWrite, TFileCreation::fcCreateNew, TFileShare::fsExclusive);
  if (out == kInvalidHandle) {
    errors_ |= ErrIO;
    return false;
  }
  // Read failures of the old image are told apart from earlier ones.
  const std::uint32_t earlier = errors_;
  // Clearing the bit lets a read failure of the old image in the loop show as a fresh ErrIO; the
  // earlier bits are put back on every path.
  errors_ &= ~ErrIO;
  auto abandon = [&] {
    CloseFile(out);
    RemoveFile(side);
    errors_ |= earlier | ErrIO;
    return false;
  };
  // The side file takes the old file's mode when that can be read.
  if (const auto mode = FileModeOf(fileHandle_)) SetFileMode(out, *mode);

  // The new image: private pages where they exist, the file's own bytes elsewhere, cut at
  // the logical size.
  std::vector<std::uint8_t> chunk(kSaveChunkPages * kSavePageSize);
  const std::uint64_t total = logicalSize_;
  // Pages round up: a logical size of 5000 gives 2 pages, and the last chunk is cut to 5000 bytes.
  const auto pageCount = static_cast<std::uint32_t>((total + kSavePageSize - 1) / kSavePageSize);
  std::uint64_t chunkStart = 0;
  std::size_t filled = 0;

  for (std::uint32_t p = 0; p < pageCount; ++p) {
    std::uint8_t* slot = chunk.data() + filled;
    if (p < pages_.size() && pages_[p] != nullptr)
      std::memcpy(slot, pages_[p]->data(), kSavePageSize);
    else
      ReadFilePage(p, slot);
    filled += kSavePageSize;
    // A chunk is written when 16 pages are gathered or the last page is in.
    if (filled == chunk.size() || p + 1 == pageCount) {
      const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(filled, total - chunkStart));
      if (!WriteAt(out, chunk.data(), n, chunkStart)) return abandon();
      chunkStart += n;
      filled = 0;
    }
  }
  if (errors_ & ErrIO) return abandon();  // an unreadable old page must not be saved as zeros
  // The side file is cut to the logical size and synced before the rename, so the renamed file is
  // complete on disk.
  if (!SetEndOfFile(out, total) || !SyncFile(out)) return abandon();
  errors_ |= earlier;
  // The side handle stays open; AdoptSide or DropSide takes it over.
  sideHandle_ = out;
  return true;
}

}  // namespace kessaro
