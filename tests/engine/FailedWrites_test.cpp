// Every file the program writes, written onto a disk that is full: the old file stays as it
// was, and the message the user gets names the file and the system's reason.
#include "engine/Errors.h"
#include "engine/IniFile.h"
#include "engine/MyIcoIO.h"
#include "engine/MyIcon.h"
#include "engine/MyPalette.h"
#include "engine/Prompts.h"
#include "engine/Settings.h"
#include "engine/myextract.h"
#include "engine/myimport.h"
#include "tests/support/ExeBuilder.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempFiles.h"
#include "tests/support/WriteLimit.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

// Records the messages; confirmations answer Yes.
struct RecordingPrompts : glimt::SilentPrompts {
    QStringList messages;
    // Keeps every message, so that the last one can stand in for the error when a writer reports
    // through a prompt instead of throwing.
    void Message(glimt::TMsgKind, const QString& text) override { messages << text; }
    // Answers Yes, so that any question asked before writing lets the write go ahead.
    bool Confirm(const QString&) override { return true; }
};

TEST(FailedWrites, EveryFileTheProgramWritesKeepsTheOldOneAndNamesTheReason)
{
    glimt::test::TempFiles files;
    TmyIcon icon;
    TmyImagePal& image = icon.AddImage(16, 16, 32);
    image.Fill(TmyPixel::CreateRGBA(200, 30, 40, 255));
    TmyPalette palette(256);
    const QByteArray group = glimt::test::DibImage(16, 16, 4);
    glimt::test::ExeBuilder builder;
    builder.AddIcon(1, group).AddGroup(1, glimt::test::GroupResource({glimt::test::EntryFor(group, 1)}));
    // An executable holding one icon group; ExtractIconGroup writes group.ico from it.
    const QString exe = files.Write("app.exe", builder.Build(glimt::test::ExeBuilder::Format::Pe32));

    const struct {
        const char* name;
        std::function<void(const QString&)> write;
    } rows[] = {
        {"icon.ico", [&](const QString& p) { TmyIcoIO(true).SaveToFile(icon, p, false); }},
        {"picture.bmp", [&](const QString& p) { TmyImport::ExportBmp(p, image); }},
        {"picture.jpg", [&](const QString& p) { TmyImport::ExportJpeg(p, image); }},
        {"picture.png", [&](const QString& p) { TmyImport::ExportPng(p, image); }},
        {"picture.gif", [&](const QString& p) { TmyImport::ExportGif(p, image); }},
        {"colors.pal", [&](const QString& p) { palette.SaveToFile(p); }},
        {"colors.act", [&](const QString& p) { palette.SaveToFile(p); }},
        {"config.cfg", [&](const QString& p) { TOptions().Save(p); }},
        {"entry.desktop",
         [&](const QString& p) {
             glimt::IniFile ini(p);
             // A hundred characters, more than the 32 bytes the write limit below lets through.
             ini.WriteString(QStringLiteral("Desktop Entry"), QStringLiteral("Name"), QString(100, QLatin1Char('x')));
             ini.UpdateFile();
         }},
        {"group.ico", [&](const QString& p) { ExtractIconGroup(exe, p, QStringLiteral("0")); }},
    };
    // Each FileError must give the system's text for EFBIG as its reason, and the message must end
    // with it.
    const QString reason = QString::fromLocal8Bit(std::strerror(EFBIG));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each target already exists and holds "old", so a write that replaced it even in part
        // would show.
        const QString path = files.Write(row.name, "old");
        RecordingPrompts prompts;
        const glimt::ScopedPrompts installed(&prompts);
        QString told;
        try {
            // The limit lasts only for this block, so the file is read back below without it.
            const glimt::test::WriteLimit full(32);
            row.write(path);
        } catch (const glimt::FileError& e) {
            told = e.Text();
            EXPECT_EQ(e.Reason(), reason);
        }
        // A writer that reports the failure as a message rather than a FileError is checked
        // through the last message it gave.
        if (told.isEmpty() && !prompts.messages.isEmpty())
            told = prompts.messages.last();
        EXPECT_TRUE(told.contains(path)) << told.toStdString();
        EXPECT_TRUE(told.endsWith(reason)) << told.toStdString();
        // The old bytes must survive the failed write unchanged.
        EXPECT_EQ(glimt::test::ReadBytes(path), QByteArray("old"));
    }
}

} // namespace
