/*
 * Tests a file store (TMap) and a save map (TSaveMap) that keep a 4-byte signature at the head of
 * the file, with data offsets counted from the byte after it. Most suites run twice, once with
 * memory-mapped access and once without, through the bool parameter. A global fault hook sees each
 * file operation and can fail it with an errno. Forked children are killed during saves to show
 * that the file is then either the whole old image or the whole new one. The same fault hook
 * checks that a disk that is full, or a file-size limit, is reported as an error bit rather than a
 * crash.
 */
#include "storage/FileMapping.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/ByteFixtures.h"

namespace kessaro {
namespace {

using test::ReadFileBytes;
using test::TBytes;
using test::TempPath;
using test::WriteFileBytes;

// The signature is stored little-endian, so on disk it appears as kSigBytes; the two constants
// must stay in agreement.
constexpr std::uint32_t kSig = 0x11223344;
const TBytes kSigBytes = {0x44, 0x33, 0x22, 0x11};

// Turns data into the file image that holds it: data offset 0 is file byte 4.
TBytes WithSignature(TBytes data) {
  data.insert(data.begin(), kSigBytes.begin(), kSigBytes.end());
  return data;
}

// The i / 4096 term keeps 4096-byte blocks distinct, since i * 7 alone repeats every 256 bytes.
// For seed 1, byte 0 is 1 and byte 4096 is 1 + 28672 + 1 = 2 (mod 256), so a page read from the
// wrong place shows.
TBytes Pattern(std::size_t n, std::uint8_t seed) {
  TBytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 4096);
  return b;
}

// Settings must be made before Open; SettingsChangeOnlyWhileClosed shows that they are ignored
// while the file is open.
template <class Map>
void Prepare(Map& m, bool mapped, bool readOnly) {
  m.SetSignature(kSig);
  m.SetMapped(mapped);
  m.SetReadOnly(readOnly);
}

// Gives the two instantiations readable names instead of 0 and 1.
std::string AccessName(const testing::TestParamInfo<bool>& p) {
  return p.param ? "mapped" : "unmapped";
}

class MapAccess : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Mapping, MapAccess, testing::Bool(), AccessName);

// A read-only object fails on a missing file and leaves nothing behind, while a writable one
// creates a file that holds only the signature.
TEST_P(MapAccess, MissingFileIsCreatedOnlyByAWritableObject) {
  const std::string path = TempPath("new.bin");
  TMap reader;
  Prepare(reader, GetParam(), true);
  EXPECT_FALSE(reader.Open(path));
  EXPECT_FALSE(FileExists(path));

  TMap writer;
  Prepare(writer, GetParam(), false);
  ASSERT_TRUE(writer.Open(path));
  EXPECT_EQ(writer.FileSize(), 4u);
  writer.Close();
  EXPECT_EQ(ReadFileBytes(path), kSigBytes);  // the signature is written at close
}

// Files shorter than the signature are a format error to a reader, but a writer takes them and
// ends with a signature-only file. A 5-byte file whose first four bytes differ is refused until
// the check is turned off with signature 0.
TEST_P(MapAccess, ShortAndForeignFiles) {
  for (std::size_t size = 0; size < 4; ++size) {
    const std::string path = TempPath("short.bin");
    WriteFileBytes(path, TBytes(size, 0x7));
    TMap reader;
    Prepare(reader, GetParam(), true);
    EXPECT_FALSE(reader.Open(path)) << size;
    EXPECT_FALSE(reader.Active());
    EXPECT_EQ(reader.TakeErrors(), ErrFormat) << size;

    TMap writer;
    Prepare(writer, GetParam(), false);
    ASSERT_TRUE(writer.Open(path)) << size;
    EXPECT_EQ(writer.FileSize(), 4u);
    writer.Close();
    EXPECT_EQ(ReadFileBytes(path), kSigBytes) << size;
  }
  const std::string path = TempPath("foreign.bin");
  WriteFileBytes(path, {1, 2, 3, 4, 5});
  TMap m;
  Prepare(m, GetParam(), true);
  EXPECT_FALSE(m.Open(path));
  EXPECT_EQ(m.TakeErrors(), ErrFormat);
  EXPECT_EQ(m.TakeErrors(), 0u);  // taken
  m.SetSignature(0);              // no check
  EXPECT_TRUE(m.Open(path));
  // Taking errors from no object reports ErrNoObject.
  EXPECT_EQ(TakeErrors(nullptr), ErrNoObject);
}

// Reads are all-or-nothing: a range that does not lie wholly inside the file gives zeros for the
// whole buffer. Data() is non-null only for the mapped access.
TEST_P(MapAccess, ReadsInsideTheDataOrAllZeros) {
  const std::string path = TempPath("read.bin");
  WriteFileBytes(path, WithSignature({10, 11, 12, 13, 14, 15}));
  TMap m;
  Prepare(m, GetParam(), true);
  ASSERT_TRUE(m.Open(path));
  EXPECT_EQ(m.DataSize(), 6u);
  std::uint8_t b[4];
  m.Read(b, 2, 4);
  EXPECT_EQ(TBytes(b, b + 4), (TBytes{12, 13, 14, 15}));
  m.Read(b, 3, 4);  // crosses the end: no partial copy
  EXPECT_EQ(TBytes(b, b + 4), TBytes(4, 0));
  // Offset -4 is file byte 0, so this reads the signature itself.
  m.Read(b, -4, 4);
  EXPECT_EQ(TBytes(b, b + 4), kSigBytes);
  // Offset -8 lies before the file's start, so the buffer is zeroed.
  m.Read(b, -8, 4);
  EXPECT_EQ(TBytes(b, b + 4), TBytes(4, 0));
  EXPECT_EQ(m.Data() != nullptr, GetParam());
  EXPECT_EQ(m.TakeErrors(), 0u);
}

// A write far past the end grows the file. The gap reads back as zeros, and the growth reserve
// (GrowBy) is cut off at close. The size 4 + 305000 is the signature plus the tail's end at 300000
// + 5000. OnRemap fires only when the file is mapped.
TEST_P(MapAccess, WritesGrowZeroFillAndCloseCutsTheReserve) {
  const std::string path = TempPath("grow.bin");
  TMap m;
  Prepare(m, GetParam(), false);
  m.SetGrowBy(0x10000);
  int remaps = 0;
  m.OnRemap = [&](TCustomMap&) { ++remaps; };
  ASSERT_TRUE(m.CreateNew(path));
  const TBytes head = Pattern(100, 1), tail = Pattern(5000, 2);
  m.Write(head.data(), 0, 100);
  m.Write(tail.data(), 300000, 5000);  // far beyond the mapping and the end
  EXPECT_EQ(m.FileSize(), 4u + 305000u);
  EXPECT_EQ(remaps > 0, GetParam());
  TBytes back(5000);
  m.Read(back.data(), 300000, 5000);
  EXPECT_EQ(back, tail);
  m.Close();
  EXPECT_EQ(m.TakeErrors(), 0u);
  const TBytes file = ReadFileBytes(path);
  ASSERT_EQ(file.size(), 4u + 305000u);  // no growth reserve left behind
  EXPECT_EQ(TBytes(file.begin(), file.begin() + 4), kSigBytes);
  EXPECT_EQ(TBytes(file.begin() + 4, file.begin() + 104), head);
  // File bytes 104..300003 are data offsets 100..299999, which were never written and must be
  // zero.
  EXPECT_TRUE(
      std::all_of(file.begin() + 104, file.begin() + 300004, [](auto c) { return c == 0; }));
  EXPECT_EQ(TBytes(file.begin() + 300004, file.end()), tail);
}

// The size is cut at close: 4 + 10 bytes stay of the 1004.
TEST_P(MapAccess, SetDataSizeCutsAtClose) {
  const std::string path = TempPath("cut.bin");
  const TBytes data = Pattern(1000, 3);
  WriteFileBytes(path, WithSignature(data));
  TMap m;
  Prepare(m, GetParam(), false);
  ASSERT_TRUE(m.Open(path));
  m.SetDataSize(10);
  m.Close();
  EXPECT_EQ(ReadFileBytes(path), WithSignature(TBytes(data.begin(), data.begin() + 10)));
}

// A writable open holds the file exclusively, so both a second writer and a default (read-only)
// object fail. Once it is closed, two readers can share the file, and a writer then fails against
// them.
TEST(Map, WritableFileIsExclusiveAndReadersShare) {
  const std::string path = TempPath("excl.bin");
  WriteFileBytes(path, WithSignature({1}));
  TMap writer, other, reader;
  writer.SetReadOnly(false);
  other.SetReadOnly(false);
  ASSERT_TRUE(writer.Open(path));
  EXPECT_FALSE(other.Open(path));
  EXPECT_FALSE(reader.Open(path));
  writer.Close();
  TMap reader2;
  EXPECT_TRUE(reader.Open(path));
  EXPECT_TRUE(reader2.Open(path));
  EXPECT_FALSE(other.Open(path));
}

// The values read back are the defaults, because the setters were ignored while open: read-only,
// mapped and signature 0.
TEST(Map, SettingsChangeOnlyWhileClosed) {
  const std::string path = TempPath("settings.bin");
  WriteFileBytes(path, WithSignature({1}));
  TMap m;
  ASSERT_TRUE(m.Open(path));
  m.SetReadOnly(false);
  m.SetMapped(false);
  m.SetSignature(5);
  EXPECT_TRUE(m.ReadOnly());
  EXPECT_TRUE(m.Mapped());
  EXPECT_EQ(m.Signature(), 0u);
}

// A full disk while a writable mapping grows: the reservation fails, an error bit is set and
// the file is closed; nothing touches unbacked mapped pages.
// Resident KiB of the mapping that holds `address`, from /proc/self/smaps; -1 when not found.
long ResidentKiB(const void* address) {
  // Each mapping's block in smaps starts with a "from-to " line of hex bounds, followed by its
  // field lines. Only such a header parses as two numbers, so `inside` is re-decided at every
  // header. The first Rss line after the matching header is returned.
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  std::FILE* f = std::fopen("/proc/self/smaps", "r");
  if (f == nullptr) return -1;
  char line[512];
  bool inside = false;
  long kib = -1;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    unsigned long from = 0, to = 0;
    if (std::sscanf(line, "%lx-%lx ", &from, &to) == 2)
      inside = at >= from && at < to;
    else if (inside && std::sscanf(line, "Rss: %ld kB", &kib) == 1)
      break;
  }
  std::fclose(f);
  return kib;
}

// Released pages leave the process's memory, and reads and writes through the mapping see the
// file's bytes as before: nothing is lost, a written page included.
TEST(Map, ReleasedPagesLeaveMemoryButNotTheData) {
  // 4 MiB of data, so the resident figure is about 4096 KiB once every page has been touched.
  constexpr std::uint32_t kSize = 4 << 20;
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "writable");
    const std::string path = TempPath("release.bin");
    const TBytes data = Pattern(kSize, 3), update = Pattern(5000, 8);
    WriteFileBytes(path, WithSignature(data));
    TMap m;
    Prepare(m, true, readOnly);
    ASSERT_TRUE(m.Open(path));
    ASSERT_NE(m.Data(), nullptr);
    TBytes back(kSize);
    m.Read(back.data(), 0, kSize);
    if (!readOnly) m.Write(update.data(), 100000, 5000);
    // Reading everything made the whole mapping resident; 4000 KiB allows for a few pages short.
    const long all = ResidentKiB(m.Data());
    EXPECT_GE(all, 4000);

    // One MiB of the middle (a page mapped as one huge page with it may go too).
    m.ReleasePages(1 << 20, 1 << 20);
    // Releasing 1 MiB must drop at least about 1000 KiB.
    EXPECT_LE(ResidentKiB(m.Data()), all - 1000);
    m.ReleasePages(kSize - 10, 1u << 30);       // past the end: clipped
    m.ReleasePages(std::int64_t{kSize} + 100);  // beyond the data: nothing
    // Called with no arguments, it releases the whole range; at most 64 KiB may stay.
    m.ReleasePages();
    EXPECT_LE(ResidentKiB(m.Data()), 64);

    // A second read must bring back the file's bytes. On a writable map it must also return the
    // written update, so a release may not drop written pages.
    TBytes expected = data;
    if (!readOnly) std::copy(update.begin(), update.end(), expected.begin() + 100000);
    m.Read(back.data(), 0, kSize);
    EXPECT_EQ(back, expected);
    m.Close();
    EXPECT_EQ(m.TakeErrors(), 0u);
    EXPECT_EQ(ReadFileBytes(path), WithSignature(expected));
  }
  TMap unmapped;  // positioned reads: nothing to release
  Prepare(unmapped, false, true);
  unmapped.ReleasePages();
}

// The reserve (GrowBy 0x10000) covers the first write. The write at 200000 needs a new
// reservation, which the hook fails with ENOSPC. The object then closes itself with ErrMapping,
// and the file keeps exactly 4 + 1000 bytes.
TEST(Map, FailedReservationIsAnErrorNotACrash) {
  const std::string path = TempPath("full.bin");
  TMap m;
  m.SetReadOnly(false);
  m.SetGrowBy(0x10000);
  ASSERT_TRUE(m.CreateNew(path));
  const TBytes data = Pattern(1000, 4);
  m.Write(data.data(), 0, 1000);
  // The hook is global, so it is cleared right after the call it targets.
  SetFaultHook([](TFileOp op) { return op == TFileOp::foReserve ? ENOSPC : 0; });
  m.Write(data.data(), 200000, 1000);
  SetFaultHook({});
  EXPECT_FALSE(m.Active());
  EXPECT_TRUE(m.TakeErrors() & ErrMapping);
  const TBytes file = ReadFileBytes(path);
  ASSERT_EQ(file.size(), 1004u);  // what was written before stays, no reserve is left
  EXPECT_EQ(TBytes(file.begin() + 4, file.end()), data);

  SetFaultHook([](TFileOp op) { return op == TFileOp::foReserve ? ENOSPC : 0; });
  // This writable object still fails Open when reservation fails, so opening also reserves.
  EXPECT_FALSE(m.Open(path));
  SetFaultHook({});
  EXPECT_TRUE(m.TakeErrors() & ErrMapping);
}

// Runs in a child because a 1 MiB RLIMIT_FSIZE is set there. SIGXFSZ is ignored, so going past the
// limit fails the call instead of killing the process. The child tries 4 MiB in 64 KiB steps and
// exits 0 only if the object closed itself with ErrMapping. A SIGBUS would fail WIFEXITED below.
TEST(Map, FileSizeLimitDuringMappedGrowthDoesNotRaiseSigbus) {
  const std::string path = TempPath("limit.bin");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1 << 20, 1 << 20};
    setrlimit(RLIMIT_FSIZE, &limit);
    TMap m;
    m.SetReadOnly(false);
    m.SetGrowBy(0x10000);
    // Exit codes 3 and 4 tell a failed create apart from a wrong end state.
    if (!m.CreateNew(path)) _exit(3);
    const TBytes data = Pattern(0x10000, 5);
    for (std::int64_t at = 0; at < 4 << 20 && m.Active(); at += 0x10000)
      m.Write(data.data(), at, 0x10000);
    _exit(!m.Active() && (m.TakeErrors() & ErrMapping) ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_LE(ReadFileBytes(path).size(), 1u << 20);
}

// ---------------------------------------------------------------------------------------------
// Save map

class TestSaveMap : public TSaveMap {
 public:
  // Lets a test report a full disk on demand.
  bool HasFreeSpace() override { return freeSpace; }
  bool freeSpace = true;
};

class SaveMapAccess : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Mapping, SaveMapAccess, testing::Bool(), AccessName);

// Writes, including one past the end, are seen by reads but leave the file untouched until Close.
// Close then writes the new image and leaves no "NAME.saving" side file. LogicalSize 12104 counts
// the signature: 4 + 12000 + 100.
TEST_P(SaveMapAccess, ChangesStayPrivateUntilClose) {
  const std::string path = TempPath("save.bin");
  const TBytes old = WithSignature(Pattern(10000, 1));
  WriteFileBytes(path, old);
  TSaveMap m;
  Prepare(m, GetParam(), false);
  ASSERT_TRUE(m.Open(path));
  const TBytes update = Pattern(3000, 9);
  m.Write(update.data(), 5000, 3000);
  m.Write(update.data(), 12000, 100);  // beyond the end
  TBytes back(3000);
  m.Read(back.data(), 5000, 3000);
  EXPECT_EQ(back, update);
  EXPECT_EQ(m.LogicalSize(), 12104u);
  EXPECT_EQ(ReadFileBytes(path), old);  // nothing on disk yet
  m.Close();
  EXPECT_EQ(m.TakeErrors(), 0u);
  TBytes expected = old;
  std::copy(update.begin(), update.end(), expected.begin() + 5004);
  expected.resize(12104, 0);
  std::copy(update.begin(), update.begin() + 100, expected.begin() + 12004);
  EXPECT_EQ(ReadFileBytes(path), expected);
  EXPECT_FALSE(FileExists(path + ".saving"));
}

// The write at file byte 6000 shares a 4096-byte page (bytes 4096..8191) with the file's last
// bytes, 4096..4999. Those must keep their old values, bytes 5000..5999 become zeros, and the four
// new bytes follow.
TEST_P(SaveMapAccess, PageAcrossTheEndKeepsTheFileBytes) {
  const std::string path = TempPath("edge.bin");
  const TBytes old = WithSignature(Pattern(4996, 2));  // file of 5000 bytes: ends in page 1
  WriteFileBytes(path, old);
  TSaveMap m;
  Prepare(m, GetParam(), false);
  ASSERT_TRUE(m.Open(path));
  const std::uint8_t x[4] = {0xAA, 0xBB, 0xCC, 0xDD};
  m.Write(x, 6000 - 4, 4);  // a later part of page 1
  m.Close();
  TBytes expected = old;
  expected.resize(6004, 0);
  std::copy(x, x + 4, expected.begin() + 6000);
  EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_P(SaveMapAccess, ReadAcrossTheEndOfTheFileKeepsTheBytesBeforeIt) {
  // Regression: a read of an untouched page that crossed the end of the file gave all zeros.
  const std::string path = TempPath("tail.bin");
  // The test then sets the size to 200 and reads data 90..109: bytes 90..95 come from the file and
  // the rest are zeros. The 0xEE fill shows that every byte of the buffer is written.
  const TBytes old = WithSignature(Pattern(96, 3));  // data bytes 0..95
  WriteFileBytes(path, old);
  TSaveMap m;
  Prepare(m, GetParam(), false);
  ASSERT_TRUE(m.Open(path));
  m.SetDataSize(200);
  TBytes back(20, 0xEE);
  m.Read(back.data(), 90, 20);
  // old's bytes 94..99 are data offsets 90..95, padded with zeros to 20.
  TBytes expected(old.begin() + 4 + 90, old.end());
  expected.resize(20, 0);
  EXPECT_EQ(back, expected);
  m.Close();
}

// With no free space, Close calls OnDiskFull. Without a handler nothing is saved. A handler that
// disables saving cancels, and one that makes space on its third call lets the save go through. In
// every case the pending pages are gone after Close.
TEST_P(SaveMapAccess, DiskFullHandlerDecides) {
  const TBytes old = WithSignature(Pattern(5000, 3));
  const TBytes update = Pattern(10, 4);
  struct Case {
    const char* name;
    bool handler;
    int cancelAfter;  // calls before the handler cancels; -1: space appears after 3 calls
    bool saved;
  };
  for (const Case c : {Case{"no handler", false, 0, false}, Case{"cancel", true, 1, false},
                       Case{"freed after three calls", true, -1, true}}) {
    const std::string path = TempPath("full.bin");
    WriteFileBytes(path, old);
    TestSaveMap m;
    Prepare(m, GetParam(), false);
    ASSERT_TRUE(m.Open(path));
    m.Write(update.data(), 0, 10);
    m.freeSpace = false;
    int calls = 0;
    if (c.handler) {
      m.OnDiskFull = [&](TCustomMap& sender) {
        ++calls;
        auto& save = static_cast<TestSaveMap&>(sender);
        if (c.cancelAfter == calls) save.SetSaveEnabled(false);
        if (c.cancelAfter < 0 && calls == 3) save.freeSpace = true;
      };
    }
    m.Close();
    EXPECT_EQ(ReadFileBytes(path) == old, !c.saved) << c.name;
    if (c.cancelAfter < 0) {
      EXPECT_EQ(calls, 3) << c.name;
    }
    EXPECT_EQ(m.PendingPages(), 0u) << c.name;  // discarded at close either way
  }
}

// A save that has been disabled writes neither the change nor what OnBeforeSave writes. A file
// with no change is not written at all.
TEST_P(SaveMapAccess, BeforeSaveWritesAreSavedAndDisabledSaveWritesNothing) {
  const std::string path = TempPath("hooks.bin");
  const TBytes old = WithSignature(Pattern(100, 5));
  WriteFileBytes(path, old);
  {
    TSaveMap m;
    Prepare(m, GetParam(), false);
    ASSERT_TRUE(m.Open(path));
    m.OnBeforeSave = [](TCustomMap& sender) { sender.Write("HDR", 0, 3); };
    m.SetSaveEnabled(false);
    m.Write("zz", 50, 2);
    m.Close();
    EXPECT_EQ(ReadFileBytes(path), old);
  }
  // A file that did not change is not written at all, hooks included.
  {
    TSaveMap m;
    Prepare(m, GetParam(), false);
    ASSERT_TRUE(m.Open(path));
    m.OnBeforeSave = [](TCustomMap& sender) { sender.Write("HDR", 0, 3); };
    m.Close();
    EXPECT_EQ(ReadFileBytes(path), old);
  }
  TSaveMap m;
  Prepare(m, GetParam(), false);
  ASSERT_TRUE(m.Open(path));
  m.OnBeforeSave = [](TCustomMap& sender) { sender.Write("HDR", 0, 3); };
  // File bytes 54..55 are data 50..51, so the same bytes are written back; that still marks a
  // change, and the hook's "HDR" at data 0..2 is saved with it.
  m.Write(old.data() + 54, 50, 2);  // a write of the same bytes is a change
  m.Close();
  const TBytes file = ReadFileBytes(path);
  EXPECT_EQ(std::string(file.begin() + 4, file.begin() + 7), "HDR");
  EXPECT_EQ(TBytes(file.begin() + 7, file.end()), TBytes(old.begin() + 7, old.end()));
}

// Flush writes the pending pages while the file stays open, readable and exclusively held.
TEST(SaveMap, FlushWhileOpenKeepsTheFileUsable) {
  const std::string path = TempPath("flush.bin");
  WriteFileBytes(path, WithSignature(Pattern(9000, 6)));
  TSaveMap m;
  Prepare(m, true, false);
  ASSERT_TRUE(m.Open(path));
  m.Write("abc", 8000, 3);
  m.Flush();
  EXPECT_EQ(m.PendingPages(), 0u);
  char back[3];
  m.Read(back, 8000, 3);
  EXPECT_EQ(std::string(back, 3), "abc");
  // The replacement file is still held exclusively.
  TSaveMap other;
  other.SetReadOnly(false);
  EXPECT_FALSE(other.Open(path));
  m.Close();
  EXPECT_EQ(m.TakeErrors(), 0u);
}

// CreateNew with the default signature 0 writes four zero bytes ahead of the data.
TEST(SaveMap, RealFreeSpaceCheckPassesForASmallFile) {
  const std::string path = TempPath("space.bin");
  TSaveMap m;
  m.SetReadOnly(false);
  ASSERT_TRUE(m.CreateNew(path));
  EXPECT_TRUE(m.HasFreeSpace());
  m.Write("x", 0, 1);
  m.Close();
  EXPECT_EQ(ReadFileBytes(path), (TBytes{0, 0, 0, 0, 'x'}));
}

// ---------------------------------------------------------------------------------------------
// Atomic save: whatever stops a save, the file is the complete old image or the new one.

struct TSaveImages {
  TBytes oldImage, newData, newImage;
};

// The new data (3 MiB + 123) is larger than the old 2 MiB, so the save both grows the file and
// ends inside a page.
TSaveImages MakeImages() {
  TSaveImages s;
  s.oldImage = WithSignature(Pattern(2 << 20, 11));
  s.newData = Pattern((3 << 20) + 123, 77);  // grows, ends inside a page
  s.newImage = WithSignature(s.newData);
  return s;
}

// Writes the new image into a save map over the old file and closes it (the save).
std::uint32_t SaveNewImage(const std::string& path, const TSaveImages& s, bool mapped,
                           const TFaultHook& hook) {
  // The data is written in 50000-byte pieces before the hook is set, so faults and kills hit only
  // what Close does. 0xDEAD marks a failed Open.
  TSaveMap m;
  Prepare(m, mapped, false);
  if (!m.Open(path)) return 0xDEAD;
  for (std::size_t at = 0; at < s.newData.size(); at += 50000) {
    const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(50000, s.newData.size() - at));
    m.Write(s.newData.data() + at, static_cast<std::int64_t>(at), n);
  }
  SetFaultHook(hook);
  m.Close();
  SetFaultHook({});
  return m.TakeErrors();
}

enum class TOutcome { kOld, kNew, kOther };
// kOther means a mixed or torn file, which no test accepts.
TOutcome Outcome(const std::string& path, const TSaveImages& s) {
  const TBytes file = ReadFileBytes(path);
  if (file == s.oldImage) return TOutcome::kOld;
  if (file == s.newImage) return TOutcome::kNew;
  return TOutcome::kOther;
}

class AtomicSave : public testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(Mapping, AtomicSave, testing::Bool(), AccessName);

// The child kills itself at the n-th file operation of the save, with n rising until a run exits
// normally, that is, until n is past the save's last operation. Every kill must leave the old or
// the new image. More than 10 old outcomes show the kills fell before the save was committed.
TEST_P(AtomicSave, KillAtEveryFileOperationOfTheSave) {
  const TSaveImages s = MakeImages();
  const std::string path = TempPath("killed.bin");
  int olds = 0, news = 0;
  bool completed = false;
  for (int n = 1; n < 400 && !completed; ++n) {
    WriteFileBytes(path, s.oldImage);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int count = 0;
      SaveNewImage(path, s, GetParam(), [&](TFileOp) {
        if (++count == n) kill(getpid(), SIGKILL);
        return 0;
      });
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Only a child that was never killed exits normally.
    completed = WIFEXITED(status);
    const TOutcome o = Outcome(path, s);
    ASSERT_NE(o, TOutcome::kOther) << "killed at operation " << n;
    (o == TOutcome::kOld ? olds : news)++;
    if (completed) {
      EXPECT_EQ(o, TOutcome::kNew);
    }
  }
  EXPECT_TRUE(completed);
  EXPECT_GT(olds, 10);  // the kills really fell inside the save
  EXPECT_GT(news, 0);
}

// One unkilled save gives the run time. Twenty children are then killed after a random delay of up
// to that time (at least 1000 µs). The fixed seed 7 makes the delays repeat from run to run.
TEST_P(AtomicSave, KillAtRandomTimes) {
  const TSaveImages s = MakeImages();
  const std::string path = TempPath("timed.bin");
  WriteFileBytes(path, s.oldImage);
  const auto start = std::chrono::steady_clock::now();
  SaveNewImage(path, s, GetParam(), {});
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
  std::mt19937 rng(7);
  std::uniform_int_distribution<long> delay(0, std::max<long>(took, 1000));
  for (int i = 0; i < 20; ++i) {
    WriteFileBytes(path, s.oldImage);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SaveNewImage(path, s, GetParam(), {});
      _exit(0);
    }
    usleep(static_cast<useconds_t>(delay(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_NE(Outcome(path, s), TOutcome::kOther) << "run " << i;
  }
}

// The last steps of a save that went through, as the fault hook sees them. A durable save
// cuts the side file to size and syncs it before it replaces the file, then syncs the folder
// that holds the rename: "truncate sync rename sync".
std::string SaveEnding(const std::vector<TFileOp>& ops) {
  // Each write clears the text, so only the steps after the last write remain, and only truncate,
  // sync and rename are named.
  std::string out;
  for (const TFileOp op : ops) {
    if (op == TFileOp::foWrite) out.clear();
    const char* name = op == TFileOp::foTruncate ? "truncate"
                       : op == TFileOp::foSync   ? "sync"
                       : op == TFileOp::foRename ? "rename"
                                                 : nullptr;
    if (name != nullptr) out += (out.empty() ? "" : " ") + std::string(name);
  }
  return out;
}

// For each kind of operation, its n-th call fails with EIO either once or from then on. n rises
// until the hook never fires, meaning that operation occurred fewer than n times. A fired fault
// must report ErrIO, and a save left at the old image must too. A run with no fault must give the
// new image and the durable ending. No run may leave the side file behind.
TEST_P(AtomicSave, FailEachOperationOnceAndForGood) {
  const TSaveImages s = MakeImages();
  const std::string path = TempPath("faults.bin");
  for (const TFileOp op : {TFileOp::foWrite, TFileOp::foSync, TFileOp::foRename,
                           TFileOp::foTruncate, TFileOp::foOpen}) {
    for (const bool forGood : {false, true}) {
      bool fired = true;
      for (int n = 1; fired; ++n) {
        // Stops a loop whose hook keeps firing.
        ASSERT_LT(n, 200);
        WriteFileBytes(path, s.oldImage);
        int count = 0;
        fired = false;
        std::vector<TFileOp> seen;
        const std::uint32_t errors = SaveNewImage(path, s, GetParam(), [&](TFileOp o) {
          seen.push_back(o);
          if (o != op) return 0;
          ++count;
          if (count == n || (forGood && count > n)) {
            fired = true;
            return EIO;
          }
          return 0;
        });
        const TOutcome o = Outcome(path, s);
        const std::string where = "op " + std::to_string(static_cast<int>(op)) + " n " +
                                  std::to_string(n) + (forGood ? " for good" : " once");
        ASSERT_NE(o, TOutcome::kOther) << where;
        if (fired) {
          EXPECT_TRUE(errors & ErrIO) << where;
        }
        if (!fired) {
          EXPECT_EQ(o, TOutcome::kNew) << where;
          EXPECT_EQ(SaveEnding(seen), "truncate sync rename sync") << where;
        }
        if (o == TOutcome::kOld) {
          EXPECT_TRUE(errors & ErrIO) << where;
        }
        EXPECT_FALSE(FileExists(path + ".saving")) << where;
      }
    }
  }
}

}  // namespace
}  // namespace kessaro
