// Code-page conversion of texts read from files (SGF values, string bases, language files):
// any bytes in any language or named charset convert without harm, and what comes out as
// UTF-8 is valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "platform/CodePage.h"

using namespace kessaro;

namespace {

constexpr std::uint16_t kLanguages[] = {0, 1033, 1041, 1042, 1028, 2052, 1049, 1031, 0xFFFF};
constexpr const char* kCharsets[] = {"UTF-8",        "Shift_JIS", "EUC-KR", "GB2312",
                                     "GBK",          "GB18030",   "Big5",   "ISO-8859-1",
                                     "windows-1251", "UTF-16",    "37",     ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint16_t language = data[0] < 0xF0
                                     ? kLanguages[data[0] % std::size(kLanguages)]
                                     : static_cast<std::uint16_t>(data[0] << 8 | data[1]);
  const char* charset = kCharsets[data[1] % std::size(kCharsets)];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::string utf8 = ToUtf8(language, bytes);
  if (!IsValidUtf8(utf8)) std::abort();
  ToUtf16(language, bytes);
  // Back to the code page and once more: a text the code page holds comes back unchanged.
  const std::string back = FromUtf8(language, utf8);
  if (ToUtf8(language, back) != ToUtf8(language, FromUtf8(language, ToUtf8(language, back))))
    std::abort();
  FromUtf8(language, bytes);  // bytes that are no UTF-8 at all
  if (const auto converted = CharsetToUtf8(charset, bytes); converted && !IsValidUtf8(*converted))
    std::abort();
  CharsetToUtf8(bytes.substr(0, 24), bytes);  // a charset name from the file
  IsKnownCharset(bytes.substr(0, 24));
  CodePageName(language);
  return 0;
}
