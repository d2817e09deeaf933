#pragma once
// A build's temporary file of records: written once in order, then read back in order, so
// that data that grows with the number of games need not stay in memory. The file lies in
// the build's folder and goes with the object.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bases/BuildTypes.h"

namespace kessaro {

class TSpillFile {
 public:
  TSpillFile() = default;
  ~TSpillFile();
  TSpillFile(const TSpillFile&) = delete;
  TSpillFile& operator=(const TSpillFile&) = delete;

  // Creates (or empties) the file; false when it cannot be written.
  bool Create(const std::string& path);
  bool Active() const { return file_ != nullptr; }
  // False once a write or read failed (the disk full, the file gone).
  bool Good() const { return file_ != nullptr && !failed_; }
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
  // Closes and removes the file.
  void Remove();

 private:
  void Write(const void* data, std::size_t size);
  std::size_t ReadBytes(void* out, std::size_t size, std::size_t max);
  void EndWriting();

  std::FILE* file_ = nullptr;
  std::string path_;
  std::uint64_t count_ = 0, bytes_ = 0;
  bool failed_ = false, writing_ = false;
  friend class TSortKeySpill;
};

// One sort key of each of a number of games, in one buffer.
struct TKeyColumn {
  std::string Bytes;
  std::vector<std::uint64_t> Starts;  // key i is Bytes[Starts[i], Starts[i + 1])
  std::string_view Key(std::size_t i) const {
    return std::string_view(Bytes).substr(Starts[i], Starts[i + 1] - Starts[i]);
  }
};

// The sort keys of games in game order, read back one sort index at a time so that only one
// key of each game is held.
class TSortKeySpill {
 public:
  bool Create(const std::string& path) { return file_.Create(path); }
  void Add(const std::array<std::string, kBuildSortIndexes>& keys);
  std::uint32_t Games() const { return static_cast<std::uint32_t>(file_.Count()); }
  bool Good() const { return file_.Good(); }
  void Remove() { file_.Remove(); }
  // Key `index` of every game g that `slotOf(g)` gives a slot below `slots`, in that slot
  // (a slot no game fills holds an empty key).
  bool Load(std::size_t index, const std::function<std::uint32_t(std::uint32_t)>& slotOf,
            std::uint32_t slots, TKeyColumn& column);

 private:
  TSpillFile file_;
};

}  // namespace kessaro
