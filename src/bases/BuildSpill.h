#pragma once
// A build's temporary file of records: written once in order, then read back in order, so
// that data that grows with the number of games need not stay in memory. The file lies in
// the build's folder and goes with the object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bases/BuildTypes.h"
#include "platform/FileSystem.h"

namespace kessaro {

class TSpillFile {
 public:
  TSpillFile() = default;
  ~TSpillFile();
  TSpillFile(const TSpillFile&) = delete;
  TSpillFile& operator=(const TSpillFile&) = delete;

  // Creates (or empties) the file; false when it cannot be written.
  bool Create(const std::string& path);
  bool Active() const { return handle_ != kInvalidHandle; }
  // False once a write or read failed (the disk full, the file gone).
  bool Good() const { return Active() && !failed_; }
  std::uint64_t Count() const { return count_; }  // records appended
  std::uint64_t Bytes() const { return bytes_; }  // bytes appended

  template <typename T>
  void Append(const T& record) {
    static_assert(std::is_trivially_copyable_v<T>);
    Write(&record, sizeof record);
  }
  void AppendBytes(const void* data, std::size_t size) { Write(data, size); }
  // `size` bytes at byte `offset`; false when they are not all there.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t size);
  // Starts reading from the first record.
  bool Rewind();
  // Up to `max` records into `out`; the number read, 0 at the end.
  template <typename T>
  std::size_t Read(T* out, std::size_t max) {
    static_assert(std::is_trivially_copyable_v<T>);
    return ReadBytes(out, sizeof(T), max);
  }
  // Up to `max` records of `size` bytes from the reading position, whole records only.
  std::size_t ReadBytes(void* out, std::size_t size, std::size_t max);
  // Closes and removes the file.
  void Remove();

 private:
  // Appends gather in a block written at once; reads go through a block of their own, filled
  // when they follow each other, so that small records cost no system call each.
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  static constexpr unsigned kStreak = 4;  // reads in a row before blocks are filled

  void Write(const void* data, std::size_t size);
  bool Flush();
  // Bytes [offset, offset + size) of the file, all below bytes_.
  bool Fetch(std::uint64_t offset, void* out, std::size_t size);

  TFileHandle handle_ = kInvalidHandle;
  std::string path_;
  std::uint64_t count_ = 0, bytes_ = 0;
  std::uint64_t written_ = 0;  // bytes in the file; the rest wait in pending_
  std::vector<std::uint8_t> pending_;
  std::vector<std::uint8_t> block_;  // file bytes from blockAt_
  std::uint64_t blockAt_ = 0;
  std::uint64_t lastEnd_ = UINT64_MAX;  // where the last read ended
  std::uint64_t cursor_ = 0;            // the reading position of Read
  unsigned streak_ = 0;                 // reads in a row, each where the last one ended
  bool failed_ = false;
};

// One sort key of each of a number of games, in one buffer.
struct TKeyColumn {
  std::string Bytes;
  std::vector<std::uint64_t> Starts;  // key i is Bytes[Starts[i], Starts[i] + Lengths[i])
  std::vector<std::uint32_t> Lengths;
  std::string_view Key(std::size_t i) const {
    return std::string_view(Bytes).substr(Starts[i], Lengths[i]);
  }
};

// The sort keys of games in game order, read back one sort index at a time so that only one
// key of each game is held.
class TSortKeySpill {
 public:
  // The keys of each index go to a file of their own (path + "." + index).
  bool Create(const std::string& path);
  void Add(const std::array<std::string, kBuildSortIndexes>& keys);
  std::uint32_t Games() const { return games_; }
  bool Good() const;
  void Remove();
  // Key `index` of every game g that `slotOf(g)` gives a slot below `slots`, in that slot
  // (a slot no game fills holds an empty key).
  bool Load(std::size_t index, const std::function<std::uint32_t(std::uint32_t)>& slotOf,
            std::uint32_t slots, TKeyColumn& column);

 private:
  std::array<TSpillFile, kBuildSortIndexes> columns_;
  std::uint32_t games_ = 0;
};

}  // namespace kessaro
