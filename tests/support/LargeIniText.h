#pragma once
#include <QByteArray>

namespace glimt::test {

// A language file of about `bytes` bytes, as a translation of a large program would be: many
// window sections of captions, hints and list items, menu keys and messages, in UTF-8 with
// some letters beyond ASCII, CR LF line ends.
QByteArray LanguageLikeText(qsizetype bytes);

// A settings file of about `bytes` bytes: the program's own sections first, then many foreign
// sections and keys that other programs or older versions left in it.
QByteArray SettingsLikeText(qsizetype bytes);

} // namespace glimt::test
