// Feeds arbitrary bytes to the INI reader behind "config.cfg" and the language files: it must
// parse, look up, rewrite and write back any text without crashing.
// Texts longer than 512 bytes are refused: every road of the parser (sections, keys, quotes,
// repeated keys, the byte order mark, line ends, either encoding) shows in short texts, while
// under the fuzzer's instrumentation each line costs dozens of allocations, so that a text of
// a few kilobytes took milliseconds and slowed the search to a few hundred inputs a second.
#include "engine/IniFile.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kMaxTextBytes = 512;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxTextBytes)
        return 0;
    glimt::IniFile ini = glimt::IniFile::FromText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    (void)ini.ReadInteger(QStringLiteral("General"), QStringLiteral("BKSize"), 4);
    (void)ini.ReadString(QStringLiteral("MSG"), QStringLiteral("msgSave"), QString());
    ini.WriteInteger(QStringLiteral("General"), QStringLiteral("BKSize"), 8);
    ini.WriteString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("value"));
    const QByteArray text = ini.ToText();
    const glimt::IniFile back = glimt::IniFile::FromText(text);
    if (back.ReadInteger(QStringLiteral("General"), QStringLiteral("BKSize"), 0) != 8)
        __builtin_trap();
    return 0;
}
