// Feeds arbitrary bytes to the translator as a language file: messages and window texts are
// looked up and filled in as the program does. Keys the translator never consults keep their
// defaults. One input in eight also goes through a file, as the program reads it, and must
// give the same texts as the same bytes parsed in memory; and each input looks up a dozen
// messages, chosen by its bytes, so that an input costs about what parsing it costs. Texts
// longer than 512 bytes are refused: the lines of a language file take the same roads in a
// short text, and under the fuzzer's instrumentation each line costs dozens of allocations.
#include "engine/IniFile.h"
#include "engine/language.h"
#include "fuzz/FuzzTempFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kMaxTextBytes = 512;

// Every message of the program: its key and English text.
const std::vector<std::pair<QString, QString>>& Messages()
{
    static const std::vector<std::pair<QString, QString>> messages = [] {
        std::vector<std::pair<QString, QString>> all;
        std::size_t count = 0;
        const glimt::MessageText* table = glimt::MessageTable(count);
        for (std::size_t i = 0; i < count; ++i)
            all.emplace_back(QString::fromLatin1(table[i].key), QString::fromUtf8(table[i].english));
        return all;
    }();
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxTextBytes)
        return 0;
    const glimt::IniFile memory = glimt::IniFile::FromText(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QString def = QStringLiteral("(no text)");
    const auto& messages = Messages();
    const std::size_t first = size == 0 ? 0 : (data[0] + 7 * size) % messages.size();
    for (std::size_t k = 0; k < 12; ++k) {
        const auto& [key, english] = messages[(first + 5 * k) % messages.size()];
        const QString text = memory.ReadString(QStringLiteral("MSG"), key, english);
        (void)glimt::ReplaceOnce(glimt::ReplaceOnce(text, QStringLiteral("%i1"), QStringLiteral("7")), QStringLiteral("%s1"), text);
    }
    if (!glimt::fuzz::TakesFileRoad(data, size))
        return 0;

    TLanguage language;
    language.SetFileName(glimt::fuzz::WriteTempFile(QStringLiteral("in.lng"), data, size));
    for (std::size_t i = 0; i < messages.size(); i += 4)
        if (language.GetMessage(messages[i].first, messages[i].second)
            != memory.ReadString(QStringLiteral("MSG"), messages[i].first, messages[i].second))
            std::abort();
    for (const QString& section : {QStringLiteral("APP"), QStringLiteral("frmCanvas"), QStringLiteral("frmMain")}) {
        for (const QString& key : {glimt::CaptionKey(QStringLiteral("btnOK")), glimt::HintKey(QStringLiteral("btnOK")),
                                   glimt::ItemKey(QStringLiteral("cbxMode"), 0)})
            if (language.ReadString(section, key, def) != memory.ReadString(section, key, def))
                std::abort();
        if (language.ReadString(section, QStringLiteral(".Caption"), def) != def)
            std::abort();
    }
    for (int list = 0; list < 4; ++list)
        for (int item = 0; item < 4; ++item) {
            const QString key = glimt::MenuKey(list, item);
            if (language.ReadString(QStringLiteral("Menu"), key, def) != memory.ReadString(QStringLiteral("Menu"), key, def))
                std::abort();
        }
    if (language.ReadString(QString(), QStringLiteral("msgSave"), def) != def)
        std::abort();
    return 0;
}
