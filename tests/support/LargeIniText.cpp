/*
 * Generates INI-style texts of roughly a chosen size for tests and benchmarks. Each text gets a
 * fixed head, then appends numbered sections until it passes `bytes`. The size is checked only
 * between appended pieces, so the result ends somewhat past the target.
 */
#include "tests/support/LargeIniText.h"

namespace glimt::test {

QByteArray LanguageLikeText(qsizetype bytes)
{
    QByteArray text;
    // Reserved with slack because the loops stop only after passing `bytes`.
    text.reserve(bytes + 256);
    text += "[MSG]\r\nmsgSave=Speichern: %s1 ?\r\nmsgUntitled=Unbenannt\r\n";
    // Each form adds a window section, up to 40 controls and a menu line, with the size checked
    // again before each control.
    for (int form = 0; text.size() < bytes; ++form) {
        const QByteArray n = QByteArray::number(form);
        text += "\r\n[frmWindow" + n + "]\r\nfrmWindow" + n + ".Caption=Fenster Nummer " + n + "\r\n";
        for (int c = 0; c < 40 && text.size() < bytes; ++c) {
            const QByteArray name = "Control" + QByteArray::number(c);
            // The escaped byte pairs are two-byte UTF-8 sequences, so the text carries letters
            // beyond ASCII.
            text += name + ".Caption=Beschriftung f\xC3\xBCr " + name + "\r\n";
            text += name + ".Hint=Ein l\xC3\xA4ngerer Hinweis zu diesem Element\r\n";
            // Every eighth control (0, 8, 16, ...) also gets four list items.
            if (c % 8 == 0)
                for (int i = 0; i < 4; ++i)
                    text += name + ".Item" + QByteArray::number(i) + "=Eintrag " + QByteArray::number(i) + "\r\n";
        }
        text += "[Menu]\r\n" + n + "-0.Menu=&Datei\r\n";
    }
    return text;
}

QByteArray SettingsLikeText(qsizetype bytes)
{
    QByteArray text;
    text.reserve(bytes + 256);
    text += "[MainForm]\r\nTop=10\r\nLeft=20\r\nHeight=600\r\nWidth=800\r\nMaximized=0\r\n"
            "[General]\r\nBKSize=8\r\nLanguage=English\r\nRecentFile1=/home/user/icons/a.ico\r\n";
    for (int section = 0; text.size() < bytes; ++section) {
        text += "\r\n[Plugin" + QByteArray::number(section) + "]\r\n";
        // Each plugin section has 20 keys, and values keep counting across sections as section*20
        // + k; section 2, key 3 holds "value 43".
        for (int k = 0; k < 20; ++k)
            text += "Option" + QByteArray::number(k) + "=value " + QByteArray::number(section * 20 + k) + "\r\n";
    }
    return text;
}

} // namespace glimt::test
