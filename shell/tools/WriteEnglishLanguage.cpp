// Writes the English language file from the program's own texts: every window is made
// off screen and translated, and what the translator looks up is written with the texts the
// windows have. Usage: glimt_write_english <file>
#include "engine/Errors.h"
#include "engine/SafeFile.h"
#include "shell/LanguageTemplate.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <language file to write>\n", argv[0]);
        return 2;
    }
    // The windows are never shown, and the user's settings and favourites are not touched.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);

    QStringList faults;
    const QList<glimt::TLanguageText> texts = glimt::ProgramTexts(&faults);
    const QByteArray bytes = glimt::LanguageFileText(texts, &faults);
    for (const QString& fault : faults)
        std::fprintf(stderr, "%s\n", qPrintable(fault));
    if (!faults.isEmpty())
        return 1;
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        glimt::WriteFileAtomically(path, bytes);
    } catch (const glimt::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.Text()));
        return 1;
    }
    std::printf("%s: %lld texts\n", qPrintable(path), static_cast<long long>(texts.size()));
    return 0;
}
