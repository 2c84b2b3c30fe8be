#include "shell/formMain.h"

#include "editor/formDesk.h"
#include "editor/formFrames.h"
#include "editor/formNew.h"
#include "editor/formimagebig.h"
#include "editor/thumbnail.h"
#include "engine/AniCursor.h"
#include "engine/BmpCodec.h"
#include "engine/GifCodec.h"
#include "engine/MyIcoIO.h"
#include "engine/PngCodec.h"
#include "engine/Settings.h"
#include "engine/myimport.h"
#include "shell/ShellPrompts.h"
#include "shell/formExtract.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/ExeBuilder.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/IcoBuilder.h"
#include "tests/support/RecordingBusyCursor.h"
#include "tests/support/TempFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>

using glimt::TAnswer;
using glimt::test::DibImage;
using glimt::test::EntryFor;
using glimt::test::ExeBuilder;
using glimt::test::FakeDialogs;
using glimt::test::GroupResource;
using glimt::test::ModalAnswers;
using Kind = glimt::test::FakeDialogs::Kind;

namespace {

const TmyPixel Red = TmyPixel::CreateRGBA(255, 0, 0, 255);
const TmyPixel Green = TmyPixel::CreateRGBA(0, 255, 0, 255);
const TmyPixel Blue = TmyPixel::CreateRGBA(0, 0, 255, 255);

// A 3 x 2 picture: red, except green at (0, 0) and blue at (2, 1).
TmyImage Picture3x2()
{
    TmyImage image(2, 3);
    image.Fill(Red);
    image.Pixel(0, 0) = Green;
    image.Pixel(2, 1) = Blue;
    return image;
}

// A GIF of full-screen frames sharing one colour table (red, green, blue, key), index 3
// transparent in every frame.
QByteArray AnimatedGif(int width, int height, const std::vector<std::vector<std::uint8_t>>& frames)
{
    const std::vector<TmyPixel> colors = {Red, Green, Blue, TmyPixel::CreateRGBA(255, 255, 255, 255)};
    QByteArray out;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        QByteArray one = glimt::EncodeGif(width, height, frames[i], colors, 3);
        one.chop(1); // the trailer
        // Header, screen descriptor and the global table of 4 entries come once.
        out += i == 0 ? one : one.mid(13 + 3 * 4);
    }
    return out + char(0x3B);
}

// The colour of pixel (x, y) of CursorFrame32(seed): every alpha from 0 to 248 somewhere.
TmyPixel FramePixel(int seed, int x, int y)
{
    return TmyPixel::CreateRGBA(std::uint8_t(x * 8), std::uint8_t(y * 8), std::uint8_t(seed * 60), std::uint8_t((x + y) * 4));
}

// A cursor file of one 32 x 32, 32-bit image of partial alpha (FramePixel), as animated cursors'
// frames are.
QByteArray CursorFrame32(int seed)
{
    glimt::test::DibSpec spec;
    spec.Width = spec.Height = 32;
    spec.BitDepth = 32;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            spec.Colors.push_back(FramePixel(seed, x, y));
    glimt::test::IcoBuilder cursor(2);
    cursor.AddDib(spec);
    return cursor.Build();
}

// A module of `groups` icon groups, group k holding one 16 x 16 4-bit image (seed k + 1),
// and, when `bigGroupAt` >= 0, a group of 51 images inserted at that position.
QByteArray Module(int groups, int bigGroupAt = -1)
{
    ExeBuilder builder;
    std::uint16_t id = 1;
    for (int k = 0, made = 0; made < groups; ++k) {
        if (k == bigGroupAt) {
            std::vector<glimt::test::GroupEntry> entries;
            const QByteArray image = DibImage(16, 16, 4, 99);
            builder.AddIcon(id, image);
            for (int i = 0; i < 51; ++i)
                entries.push_back(EntryFor(image, id));
            ++id;
            builder.AddGroup(std::uint16_t(100 + k), GroupResource(entries));
            continue;
        }
        const QByteArray image = DibImage(16, 16, 4, std::uint8_t(made + 1));
        builder.AddIcon(id, image);
        builder.AddGroup(std::uint16_t(100 + k), GroupResource({EntryFor(image, id)}));
        ++id;
        ++made;
    }
    return builder.Build(ExeBuilder::Format::Pe32);
}

class ImportTest : public glimt::test::MainWindowFixture {
protected:
    // Plans an answer of the new-image dialog: OK with that format, or Cancel.
    void AnswerNewImage(bool ok, int width = 3, int height = 2, int depth = 32)
    {
        m_modals.Then([this] { return m_main->NewImageDialog(); },
                      [ok, width, height, depth](QWidget* w) {
                          auto* dialog = static_cast<TfrmNewImage*>(w);
                          dialog->NewWidth = width;
                          dialog->NewHeight = height;
                          dialog->NewDepth = depth;
                          (ok ? dialog->btnOK : dialog->btnCancel)->click();
                      });
    }

    // Plans an answer of the frame picker: the tiles selected in that order, then OK (or Cancel
    // for an empty list).
    void AnswerFrames(std::vector<int> tiles, bool overimpose = true)
    {
        // The picker is answered once its tiles are there (it loads them while shown).
        m_modals.Then([]() -> QWidget* {
                          TfrmFrames* dialog = glimt::FramesDialog();
                          return dialog->Thumbnails->Count() > 0 ? dialog : nullptr;
                      },
                      [tiles, overimpose](QWidget* w) {
                          auto* dialog = static_cast<TfrmFrames*>(w);
                          if (dialog->cbOverimpose->isChecked() != overimpose)
                              dialog->cbOverimpose->click();
                          if (tiles.empty()) {
                              dialog->btnCancel->click();
                              return;
                          }
                          dialog->Thumbnails->ClearSelection();
                          for (int t : tiles)
                              dialog->Thumbnails->SelectItem(t);
                          dialog->btnOK->click();
                      });
    }

    void Trigger(const char* action)
    {
        QAction* a = m_main->Action(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }

    static TmyImagePal& Image0(TfrmDesk* desk) { return desk->Icon->Image(0); }

    glimt::test::TempFiles m_files;
};

} // namespace

TEST_F(ImportTest, APictureBecomesAnUnsavedDocumentOfTheChosenFormat)
{
    const QString png = m_files.Write(QStringLiteral("a.png"), glimt::EncodePng(Picture3x2()));
    AnswerNewImage(true, 3, 2, 32);
    EXPECT_TRUE(m_main->OpenDocumentFile(png));
    ASSERT_EQ(m_main->DeskCount(), 1);
    TfrmDesk* desk = m_main->ActiveDesk();
    EXPECT_TRUE(desk->parentWidget()->isVisible());
    EXPECT_FALSE(desk->Saved);
    EXPECT_TRUE(desk->FilePath().isEmpty());
    ASSERT_EQ(desk->Icon->Count(), 1);
    EXPECT_TRUE(Image0(desk).SamePixels(Picture3x2()));
    EXPECT_TRUE(m_main->NewImageDialog()->SourceGroupShown());
    EXPECT_EQ(m_dialogs.BoxCount(), 0);

    // At 1 bit the picture is reduced to the image's own two colours.
    AnswerNewImage(true, 3, 2, 1);
    EXPECT_TRUE(m_main->OpenDocumentFile(png));
    ASSERT_EQ(m_main->DeskCount(), 2);
    const TmyImagePal& mono = Image0(m_main->ActiveDesk());
    EXPECT_EQ(mono.BitDepth, 1);
    ASSERT_TRUE(mono.Palette.has_value());
    EXPECT_EQ(mono.Palette->Count(), 2);
}

// On the open road a picture and an executable are read under the busy cursor (a picture that
// turns out to be damaged too); the dialogs around the reading (the new document's format, the
// extract dialog's choice) are not shown under it, and the default cursor is back at the end.
TEST_F(ImportTest, PicturesAndExecutablesAreReadUnderTheBusyCursor)
{
    glimt::test::RecordingBusyCursor cursor;
    const QString bmp = m_files.Write(QStringLiteral("a.bmp"), glimt::EncodeBmp(Picture3x2(), 24).left(30));
    const QString dll = m_files.Write(QStringLiteral("lib.dll"), Module(2));
    bool busyWhileAsked = true;
    m_modals.Then([this] { return m_main->NewImageDialog(); },
                  [&](QWidget* w) {
                      busyWhileAsked = cursor.Busy;
                      auto* dialog = static_cast<TfrmNewImage*>(w);
                      dialog->NewWidth = 3;
                      dialog->NewHeight = 2;
                      dialog->NewDepth = 32;
                      dialog->btnOK->click();
                      // What shows the blank image is done: the reading comes next.
                      cursor.Shown = 0;
                  });
    EXPECT_TRUE(m_main->OpenDocumentFile(bmp));
    EXPECT_FALSE(busyWhileAsked);
    EXPECT_GT(cursor.Shown, 0);
    EXPECT_FALSE(cursor.Busy);
    // The message names the file, and what is wrong with it follows.
    const QStringList warnings = m_dialogs.Texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Invalid bmp file!\nThe file " + bmp + " cannot be read.\nNot a valid bitmap file: "))
        << warnings[0].toStdString();

    cursor.Shown = 0;
    busyWhileAsked = true;
    m_modals.Then([this]() -> QWidget* {
                      TfrmExtract* dialog = m_main->ExtractDialog();
                      return dialog->Thumbnails->Count() > 0 ? dialog : nullptr;
                  },
                  [&](QWidget* w) {
                      busyWhileAsked = cursor.Busy;
                      static_cast<TfrmExtract*>(w)->btnCancel->click();
                  });
    EXPECT_TRUE(m_main->OpenDocumentFile(dll));
    EXPECT_FALSE(busyWhileAsked);
    EXPECT_GT(cursor.Shown, 0);
    EXPECT_FALSE(cursor.Busy);
}

// A picture in a file far larger than it (900 MB, sparse), PNG, JPEG or GIF (through the frame
// picker), opens at what the picture costs; one whose image data claims the file is refused as
// soon as that data fails, with a message that names the file and says what is wrong with it,
// and leaves no window behind.
TEST_F(ImportTest, APictureInAFileFarLargerThanItCostsWhatThePictureCosts)
{
    constexpr qint64 fileBytes = qint64(900) << 20;
    const struct {
        const char* name;
        QByteArray head;
    } rows[] = {
        {"gap.png", glimt::test::SmallPng()},
        {"gap.jpg", glimt::test::SmallJpeg()},
        {"gap.gif", glimt::test::SmallGif()},
        {"claims.png", glimt::test::PngHeadClaimingTheFile(fileBytes)},
    };
    glimt::test::HeapPeak heap;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QString file = m_files.Path(QString::fromLatin1(r.name));
        ASSERT_TRUE(glimt::test::WriteExtended(file, r.head, fileBytes));
        AnswerNewImage(true, 2, 2, 32);
        if (file.endsWith(QStringLiteral(".gif")))
            AnswerFrames({0});
        heap.Start();
        EXPECT_TRUE(m_main->OpenDocumentFile(file));
        if (glimt::test::HeapPeak::Available()) {
            EXPECT_LT(heap.Peak(), std::size_t(16) << 20);
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_main->DeskCount(), 3);
    for (int slot = 1; slot <= 3; ++slot) {
        const TmyPixel p = Image0(m_main->Desk(slot)).Pixel(1, 1);
        EXPECT_GT(p.R, 200) << slot;
        EXPECT_LT(p.G, 50) << slot;
    }
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning),
              QStringList{"Invalid png file!\nThe file " + m_files.Path(QStringLiteral("claims.png"))
                          + " cannot be read.\nNot a valid PNG file: IDAT: unknown compression method"});
}

// Records what `done` says the moment `watched` is shown.
class ShowProbe : public QObject {
public:
    ShowProbe(QWidget* watched, std::function<bool()> done) : m_done(std::move(done)) { watched->installEventFilter(this); }
    bool Seen = false;
    bool DoneWhenShown = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !Seen) {
            Seen = true;
            DoneWhenShown = m_done();
        }
        return false;
    }

private:
    std::function<bool()> m_done;
};

// An import holds the window while it reads the picture: what the window had to do before
// (among it, painting where the new-image dialog stood) is done first, not left waiting behind
// the reading. The image-too-big question, asked once the picture's size is read, shows when.
TEST_F(ImportTest, WorkWaitingWhenAnImportStartsIsDoneBeforeThePictureIsRead)
{
    Options().ClipboardAction = 2;
    const QString png = m_files.Write(QStringLiteral("big.png"), glimt::EncodePng(TmyImage(40, 60)));
    bool pendingDone = false;
    m_modals.Then([this] { return m_main->NewImageDialog(); },
                  [&](QWidget* w) {
                      auto* dialog = static_cast<TfrmNewImage*>(w);
                      dialog->NewWidth = 16;
                      dialog->NewHeight = 16;
                      dialog->NewDepth = 32;
                      dialog->btnOK->click();
                      // Posted once the dialog has closed: what the window finds waiting.
                      QTimer::singleShot(0, [&] { pendingDone = true; });
                  });
    ASSERT_NE(m_main->ImageBigDialog(), nullptr);
    m_prompts.SetDialogs(m_main->ChangePalDialog(), m_main->ImageBigDialog());
    ShowProbe question(m_main->ImageBigDialog(), [&] { return pendingDone; });
    m_modals.Then([this] { return m_main->ImageBigDialog(); },
                  [](QWidget* w) { static_cast<TfrmImageBig*>(w)->OKButton->click(); });
    EXPECT_TRUE(m_main->OpenDocumentFile(png));
    ASSERT_TRUE(question.Seen);
    EXPECT_TRUE(question.DoneWhenShown);
    ASSERT_EQ(m_main->DeskCount(), 1);
    EXPECT_EQ(Image0(m_main->Desk(1)).Width(), 16);
}

TEST_F(ImportTest, ImportingSeveralPicturesAsksForEachAndCancelOrDamageLeavesNoWindow)
{
    const QString a = m_files.Write(QStringLiteral("a.png"), glimt::EncodePng(Picture3x2()));
    const QString damaged = m_files.Write(QStringLiteral("b.png"), glimt::EncodePng(Picture3x2()).left(40));
    const QString c = m_files.Write(QStringLiteral("c.png"), glimt::EncodePng(Picture3x2()));
    const QString d = m_files.Write(QStringLiteral("d.png"), glimt::EncodePng(Picture3x2()));
    m_dialogs.OpenResults.push_back(QStringList{a, damaged, c, d});
    AnswerNewImage(true);
    AnswerNewImage(true);
    AnswerNewImage(false);
    AnswerNewImage(true, 16, 16, 8);
    Trigger("actnImportBMP");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A damaged picture and a cancelled question cost no window and do not stop the list.
    const QStringList warnings = m_dialogs.Texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Invalid png file!\nThe file " + damaged + " cannot be read.\n")) << warnings[0].toStdString();
    ASSERT_EQ(m_main->DeskCount(), 2);
    EXPECT_EQ(Image0(m_main->Desk(1)).Width(), 3);
    EXPECT_EQ(Image0(m_main->Desk(2)).Width(), 16);
    EXPECT_EQ(Image0(m_main->Desk(2)).BitDepth, 8);
    ASSERT_FALSE(m_dialogs.Log.empty());
    EXPECT_EQ(m_dialogs.Log.front().request.filterIndex, 5);
    EXPECT_TRUE(m_dialogs.Log.front().request.picturePreview);
}

TEST_F(ImportTest, AGifOpensTheChosenFramesAndNeverLeavesAnEmptyWindow)
{
    const std::vector<std::uint8_t> all(6, 0), oneGreen = {1, 3, 3, 3, 3, 3}, oneBlue = {3, 3, 3, 3, 3, 2};
    const QString gif = m_files.Write(QStringLiteral("a.gif"), AnimatedGif(3, 2, {all, oneGreen, oneBlue}));

    // Frames 2 and then 0, over-imposed: the document of frame 2 comes first and holds all
    // three frames drawn over one another.
    AnswerNewImage(true, 3, 2, 32);
    AnswerFrames({2, 0});
    EXPECT_TRUE(m_main->OpenDocumentFile(gif));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_main->DeskCount(), 2);
    EXPECT_TRUE(Image0(m_main->Desk(1)).SamePixels(Picture3x2()));
    TmyImage red(2, 3);
    red.Fill(Red);
    EXPECT_TRUE(Image0(m_main->Desk(2)).SamePixels(red));
    for (int slot = 1; slot <= 2; ++slot) {
        EXPECT_TRUE(m_main->Desk(slot)->parentWidget()->isVisible());
        EXPECT_FALSE(m_main->Desk(slot)->Saved);
    }
    // The window made for the format question used number 1, and numbers never go back.
    EXPECT_EQ(m_main->Desk(1)->UntitledNumber(), 2);
    EXPECT_EQ(m_main->Desk(2)->UntitledNumber(), 3);

    // Without over-imposing, a frame that is transparent but for one pixel stays so.
    AnswerNewImage(true, 3, 2, 32);
    AnswerFrames({1}, false);
    EXPECT_TRUE(m_main->OpenDocumentFile(gif));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(m_main->DeskCount(), 3);
    const TmyImagePal& alone = Image0(m_main->Desk(3));
    EXPECT_EQ(alone.Pixel(0, 0), Green);
    EXPECT_EQ(alone.Pixel(1, 0).A, 0);

    // Cancel in the picker opens nothing and leaves no window behind.
    AnswerNewImage(true, 3, 2, 32);
    AnswerFrames({});
    EXPECT_TRUE(m_main->OpenDocumentFile(gif));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_main->DeskCount(), 3);
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
}

// A damaged GIF is said to be so, with its name and what is wrong with it, and the picker does
// not open.
TEST_F(ImportTest, ADamagedGifWarnsWithoutOpeningThePicker)
{
    const QString gif = m_files.Write(QStringLiteral("bad.gif"), QByteArray("GIF89a\x03\x00\x02\x00", 10));
    AnswerNewImage(true, 3, 2, 32);
    EXPECT_TRUE(m_main->OpenDocumentFile(gif));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_main->DeskCount(), 0);
    const QStringList warnings = m_dialogs.Texts(Kind::Warning);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("Invalid gif file!\nThe file " + gif + " cannot be read.\nNot a valid GIF file: "))
        << warnings[0].toStdString();
}

TEST_F(ImportTest, ExportWritesTheChosenFormatAndRefusesOtherExtensions)
{
    // The action is disabled without a document; its handler still refuses.
    EXPECT_FALSE(m_main->Action(QStringLiteral("actexport"))->isEnabled());
    m_main->actexportExecute();
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList{QStringLiteral("No image is selected!")});
    m_dialogs.Log.clear();

    TmyImagePal image(2, 3, 32);
    static_cast<TmyImage&>(image) = Picture3x2();
    ASSERT_TRUE(m_main->CreateDocumentFromImage(image));
    m_main->updateActions();

    // No extension: the chosen filter's is added.
    m_dialogs.SaveResults.push_back(m_files.Path(QStringLiteral("pic")));
    m_dialogs.SaveFilterIndices.push_back(2);
    Trigger("actexport");
    const QByteArray png = [&] {
        QFile f(m_files.Path(QStringLiteral("pic.png")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(png.isEmpty());
    EXPECT_TRUE(glimt::DecodePng(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size()))
                    .SamePixels(Picture3x2()));
    // The dialog comes back with the format chosen last.
    m_dialogs.SaveResults.push_back(std::nullopt);
    Trigger("actexport");
    EXPECT_EQ(m_dialogs.Log.back().request.filterIndex, 2);

    // ".jpeg" is no export format: asked about overwriting first, then refused, file kept.
    const QString jpeg = m_files.Write(QStringLiteral("pic.jpeg"), "old");
    m_dialogs.SaveResults.push_back(jpeg);
    m_dialogs.Answers.push_back(TAnswer::Yes);
    Trigger("actexport");
    EXPECT_EQ(m_dialogs.Texts(Kind::YesNo), QStringList{QStringLiteral("pic.jpeg already exists! Overwrite?")});
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList{QStringLiteral("Invalid file type!")});
    QFile kept(jpeg);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old"));

    // No to the overwrite question writes nothing.
    m_dialogs.SaveResults.push_back(m_files.Path(QStringLiteral("pic.png")));
    m_dialogs.Answers.push_back(TAnswer::No);
    QFile::remove(m_files.Path(QStringLiteral("pic.png")));
    m_files.Write(QStringLiteral("pic.png"), "keep");
    Trigger("actexport");
    QFile again(m_files.Path(QStringLiteral("pic.png")));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("keep"));
}

TEST_F(ImportTest, ExtractMakesOneDocumentPerPickedGroupWithAllItsImages)
{
    // Groups 0, 1, 2 of one image each, a group of 51 images between 0 and 1 that is not
    // listed: tiles 0..2 stand for the groups around it.
    const QString dll = m_files.Write(QStringLiteral("lib.dll"), Module(3, 1));
    TfrmExtract* dialog = m_main->ExtractDialog();
    dialog->FileName = dll;
    dialog->FormShow();
    ASSERT_EQ(dialog->Thumbnails->Count(), 3);
    EXPECT_TRUE(dialog->btnExtract->isEnabled());
    EXPECT_EQ(dialog->Thumbnails->SelectedIndices, std::vector<int>{0});

    dialog->Thumbnails->ClearSelection();
    dialog->Thumbnails->SelectItem(2);
    dialog->Thumbnails->SelectItem(0);
    dialog->btnExtract->click();
    ASSERT_EQ(m_main->DeskCount(), 2);
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
    EXPECT_TRUE(dialog->GroupExtracted);
    // Each document holds its group's image as stored: seeds 3 and 1, in the picked order.
    for (int slot = 1; slot <= 2; ++slot) {
        TfrmDesk* desk = m_main->Desk(slot);
        EXPECT_FALSE(desk->Saved);
        EXPECT_TRUE(desk->FilePath().isEmpty());
        EXPECT_TRUE(desk->parentWidget()->isVisible());
        ASSERT_EQ(desk->Icon->Count(), 1);
        EXPECT_EQ(desk->Icon->Current, 0);
        EXPECT_EQ(Image0(desk).BitDepth, 4);
    }
    std::unique_ptr<TmyIcon> third, first;
    ASSERT_TRUE(TmyIcoIO(false).LoadFromBytes(third, glimt::test::IconFileOf(1, {DibImage(16, 16, 4, 3)})));
    ASSERT_TRUE(TmyIcoIO(false).LoadFromBytes(first, glimt::test::IconFileOf(1, {DibImage(16, 16, 4, 1)})));
    EXPECT_TRUE(Image0(m_main->Desk(1)).SamePixels(third->Image(0)));
    EXPECT_TRUE(Image0(m_main->Desk(2)).SamePixels(first->Image(0)));
    // Nothing is left in the data folder.
    EXPECT_FALSE(QFileInfo::exists(m_main->DataFolderPath() + QStringLiteral("/tmp.tmp")));
}

TEST_F(ImportTest, ExtractCopiesTheFramesOfAnAnimatedCursorExactlyWithoutAWarning)
{
    // Three 32-bit cursor frames of partial alpha, a frame of two images and a 48 x 48 one:
    // each document holds its frame as the frame's own file reads.
    const std::vector<QByteArray> frames = {CursorFrame32(1), CursorFrame32(2), CursorFrame32(3),
                                            glimt::test::IconFileOf(2, {DibImage(32, 32, 32, 4), DibImage(16, 16, 4, 5)}),
                                            glimt::test::IconFileOf(1, {DibImage(48, 48, 8, 6)})};
    const QString path = m_files.Write(QStringLiteral("busy.ani"), glimt::test::AnimatedCursorOf(frames));

    // Through the open road: the dialog is modal; a double-click extracts the whole selection.
    m_modals.Then([this]() -> QWidget* {
                      TfrmExtract* dialog = m_main->ExtractDialog();
                      return dialog->Thumbnails->Count() > 0 ? dialog : nullptr;
                  },
                  [](QWidget* w) {
                      auto* dialog = static_cast<TfrmExtract*>(w);
                      for (int t = 1; t < dialog->Thumbnails->Count(); ++t)
                          dialog->Thumbnails->SelectItem(t);
                      emit dialog->Thumbnails->OnItemDblClicked(dialog->Thumbnails);
                  });
    EXPECT_TRUE(m_main->OpenDocumentFile(path));
    EXPECT_EQ(m_dialogs.BoxCount(), 0) << m_dialogs.Texts(Kind::Warning).join('\n').toStdString();
    EXPECT_TRUE(m_main->ExtractDialog()->GroupExtracted);
    ASSERT_EQ(m_main->DeskCount(), int(frames.size()));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        std::unique_ptr<TmyIcon> expected;
        ASSERT_TRUE(TmyIcoIO(false).LoadFromBytes(expected, frames[i]));
        TfrmDesk* desk = m_main->Desk(int(i) + 1);
        EXPECT_FALSE(desk->Saved);
        ASSERT_EQ(desk->Icon->Count(), expected->Count());
        EXPECT_EQ(desk->Icon->Current, 0);
        for (int k = 0; k < expected->Count(); ++k) {
            EXPECT_EQ(desk->Icon->Image(k).BitDepth, expected->Image(k).BitDepth);
            EXPECT_TRUE(desk->Icon->Image(k).SamePixels(expected->Image(k)));
        }
    }
    // The partial alpha as built, not as a 32 x 32 drawing of it would give.
    EXPECT_EQ(Image0(m_main->Desk(2)).Pixel(5, 7), FramePixel(2, 5, 7));
    EXPECT_EQ(Image0(m_main->Desk(5)).Width(), 48);
    EXPECT_EQ(Image0(m_main->Desk(5)).BitDepth, 8);
}

TEST_F(ImportTest, ExtractOfAFrameTheReaderRefusesGivesNoWindowAndStops)
{
    const QByteArray broken = glimt::test::IconFileOf(2, {QByteArray(60, '\x7f')});
    TfrmExtract* dialog = m_main->ExtractDialog();
    dialog->FileName = m_files.Write(QStringLiteral("a.ani"),
                                     glimt::test::AnimatedCursorOf({CursorFrame32(1), broken, CursorFrame32(2)}));
    dialog->FormShow();
    ASSERT_EQ(dialog->Thumbnails->Count(), 3);
    for (int t = 1; t < 3; ++t)
        dialog->Thumbnails->SelectItem(t);
    dialog->btnExtract->click();
    // The first frame made its document; the reader said why the second failed, and the third
    // was not taken.
    EXPECT_EQ(m_main->DeskCount(), 1);
    EXPECT_EQ(m_dialogs.BoxCount(), 1);
    const QStringList errors = m_dialogs.Texts(Kind::Error);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(dialog->FileName)) << errors[0].toStdString();
}

TEST_F(ImportTest, ExtractWarnsOnceSayingWhatEachIconThatFellBackLost)
{
    // Group 0: a 48 x 48 image and an entry naming an icon the module lacks; group 1: a 32 x 32
    // image and such an entry; group 2: nothing but such entries; group 3: whole.
    const QByteArray big = DibImage(48, 48, 32, 1), exact = DibImage(32, 32, 32, 2), whole = DibImage(16, 16, 4, 3);
    glimt::test::GroupEntry missing = EntryFor(exact, 77);
    ExeBuilder builder;
    builder.AddIcon(1, big).AddIcon(2, exact).AddIcon(3, whole);
    builder.AddGroup(1, GroupResource({EntryFor(big, 1), missing}));
    builder.AddGroup(2, GroupResource({missing, EntryFor(exact, 2)}));
    builder.AddGroup(3, GroupResource({missing}));
    builder.AddGroup(4, GroupResource({EntryFor(whole, 3)}));
    TfrmExtract* dialog = m_main->ExtractDialog();
    dialog->FileName = m_files.Write(QStringLiteral("lib.dll"), builder.Build(ExeBuilder::Format::Pe32));
    dialog->FormShow();
    ASSERT_EQ(dialog->Thumbnails->Count(), 4);
    for (int t = 1; t < 4; ++t)
        dialog->Thumbnails->SelectItem(t);
    dialog->btnExtract->click();

    EXPECT_EQ(m_dialogs.Texts(Kind::Warning),
              QStringList{QStringLiteral("These icons could not be copied exactly:\n"
                                         "Icon 1: Only one of its 2 images was taken. Its 48 x 48 image was scaled to 32 x 32.\n"
                                         "Icon 2: Only one of its 2 images was taken.\n"
                                         "Icon 3: None of its images could be read; no document was made for it.")});
    EXPECT_EQ(m_dialogs.BoxCount(), 1);
    // Icons 1, 2 and 4 made documents, each of one 32 x 32, 32-bit image but the whole one.
    ASSERT_EQ(m_main->DeskCount(), 3);
    for (int slot = 1; slot <= 2; ++slot) {
        const TmyIcon& icon = *m_main->Desk(slot)->Icon;
        ASSERT_EQ(icon.Count(), 1);
        EXPECT_EQ(icon.Image(0).Width(), 32);
        EXPECT_EQ(icon.Image(0).Height(), 32);
        EXPECT_EQ(icon.Image(0).BitDepth, 32);
    }
    std::unique_ptr<TmyIcon> reference;
    ASSERT_TRUE(TmyIcoIO(false).LoadFromBytes(reference, glimt::test::IconFileOf(1, {exact})));
    EXPECT_TRUE(Image0(m_main->Desk(2)).SamePixels(reference->Image(0)));
    EXPECT_EQ(Image0(m_main->Desk(3)).BitDepth, 4);
    EXPECT_TRUE(dialog->GroupExtracted);

    // A file with no icons.
    dialog->FileName = m_files.Write(QStringLiteral("plain.exe"), QByteArray(100, 'x'));
    dialog->FormShow();
    EXPECT_EQ(dialog->Thumbnails->Count(), 0);
    EXPECT_FALSE(dialog->btnExtract->isEnabled());
    EXPECT_FALSE(dialog->lblNoIcon->isHidden());
    dialog->btnExtract->click();
    EXPECT_EQ(m_main->DeskCount(), 3);
}

TEST_F(ImportTest, ExtractOfARealAnimatedCursorGivesItsFramesExactly)
{
    GLIMT_REQUIRE_TESTDATA();
    const QString folder = glimt::test::TestDataDir() + QStringLiteral("/ani-kde");
    if (!QFileInfo::exists(folder + QStringLiteral("/test.ani")))
        GTEST_SKIP() << "ani-kde is not present";
    TfrmExtract* dialog = m_main->ExtractDialog();
    dialog->FileName = folder + QStringLiteral("/test.ani");
    dialog->FormShow();
    ASSERT_EQ(dialog->Thumbnails->Count(), 3);
    for (int t = 1; t < 3; ++t)
        dialog->Thumbnails->SelectItem(t);
    dialog->btnExtract->click();
    EXPECT_EQ(m_dialogs.BoxCount(), 0);
    ASSERT_EQ(m_main->DeskCount(), 3);
    // Each frame exactly as its own bytes in the file read, and as the picture of it that came
    // with the file shows it. That picture went through premultiplied colour: where alpha is
    // partial its colour may be one off the file's.
    std::vector<QByteArray> frames;
    ASSERT_TRUE(glimt::ReadAniFrames(glimt::test::ReadBytes(dialog->FileName), frames));
    ASSERT_EQ(frames.size(), 3u);
    for (int slot = 1; slot <= 3; ++slot) {
        SCOPED_TRACE(slot);
        const TmyImagePal& image = Image0(m_main->Desk(slot));
        std::unique_ptr<TmyIcon> own;
        ASSERT_TRUE(TmyIcoIO(false).LoadFromBytes(own, frames[std::size_t(slot - 1)]));
        EXPECT_TRUE(image.SamePixels(own->Image(0)));
        const QImage png = QImage(folder + QStringLiteral("/test_%1.png").arg(slot)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(QSize(image.Width(), image.Height()), png.size());
        EXPECT_EQ(image.BitDepth, 32);
        int differing = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                const QRgb want = png.pixel(x, y);
                const TmyPixel got = image.Pixel(x, y);
                const int slack = got.A == 255 ? 0 : 1;
                if (got.A != qAlpha(want)
                    || (got.A != 0
                        && (std::abs(got.R - qRed(want)) > slack || std::abs(got.G - qGreen(want)) > slack
                            || std::abs(got.B - qBlue(want)) > slack)))
                    ++differing;
            }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(ImportTest, ExtractStopsAtTheTwentiethWindowKeepingTheDocumentsMade)
{
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(m_main->CreateDocumentFromImage(TmyImagePal(2, 3, 32)));
    TfrmExtract* dialog = m_main->ExtractDialog();
    dialog->FileName = m_files.Write(QStringLiteral("lib.dll"), Module(3));
    dialog->FormShow();
    for (int t = 1; t < 3; ++t)
        dialog->Thumbnails->SelectItem(t);
    dialog->btnExtract->click();
    EXPECT_EQ(m_main->DeskCount(), 20);
    EXPECT_EQ(m_dialogs.Texts(Kind::Warning), QStringList{QStringLiteral("Too many open windows!")});
}

TEST_F(ImportTest, CaptureMakesAnUntitledDocumentOfTheChosenFormat)
{
    AnswerNewImage(true, 32, 32, 4);
    m_modals.Then([] { return QApplication::activeModalWidget(); },
                  [](QWidget* w) {
                      EXPECT_EQ(w->objectName(), QStringLiteral("frmCapture"));
                      EXPECT_EQ(w->size(), QSize(32, 32));
                      EXPECT_FALSE(w->mask().contains(QPoint(5, 5)));
                      EXPECT_TRUE(w->mask().contains(QPoint(31, 31)));
                      static_cast<QDialog*>(w)->accept();
                  });
    Trigger("actnCapture");
    ASSERT_EQ(m_main->DeskCount(), 1);
    TfrmDesk* desk = m_main->ActiveDesk();
    EXPECT_FALSE(desk->Saved);
    EXPECT_TRUE(desk->parentWidget()->isVisible());
    const TmyImagePal& image = Image0(desk);
    EXPECT_EQ(image.Width(), 32);
    EXPECT_EQ(image.BitDepth, 4);
    EXPECT_EQ(image.Pixel(0, 0).A, 255);
    EXPECT_FALSE(m_main->isMinimized());
}

// A new document, a capture or an import whose new window is given up leaves the user where they were: the
// document active before stays active, also when it is neither the newest nor the oldest. The
// window is given up when the format question is cancelled, when the screen gives no picture
// and when the picture is damaged.
TEST_F(ImportTest, AWindowGivenUpKeepsTheDocumentThatWasActive)
{
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(m_main->CreateDocumentFromImage(TmyImagePal(2, 3, 32)));
    const QString damaged = m_files.Write(QStringLiteral("b.png"), glimt::EncodePng(Picture3x2()).left(40));
    const QString picture = m_files.Write(QStringLiteral("a.png"), glimt::EncodePng(Picture3x2()));
    const struct {
        const char* name;
        std::function<void()> run;
    } roads[] = {
        {"capture cancelled", [&] {
             AnswerNewImage(false);
             Trigger("actnCapture");
         }},
        {"screen gives no picture", [&] {
             const glimt::ScreenGrabber previous = glimt::SetScreenGrabber([](int, int, int, int) { return QImage(); });
             AnswerNewImage(true, 32, 32, 4);
             m_modals.Then([]() -> QWidget* {
                 QWidget* w = QApplication::activeModalWidget();
                 return w && w->objectName() == QLatin1String("frmCapture") ? w : nullptr;
             },
                 [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
             Trigger("actnCapture");
             glimt::SetScreenGrabber(previous);
         }},
        {"new document cancelled", [&] {
             AnswerNewImage(false);
             Trigger("actnNew");
         }},
        {"import cancelled", [&] {
             m_dialogs.OpenResults.push_back(QStringList{picture});
             AnswerNewImage(false);
             Trigger("actnImportBMP");
         }},
        {"damaged picture", [&] {
             m_dialogs.OpenResults.push_back(QStringList{damaged});
             AnswerNewImage(true);
             Trigger("actnImportBMP");
         }},
    };
    for (const auto& road : roads) {
        for (TfrmDesk* before : {m_main->Desk(2), m_main->Desk(3), m_main->Desk(1)}) {
            SCOPED_TRACE(testing::Message() << road.name << ", slot " << before->Tag);
            m_main->Panel1()->setActiveSubWindow(static_cast<QMdiSubWindow*>(before->parentWidget()));
            ASSERT_EQ(m_main->ActiveDesk(), before);
            road.run();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(glimt::test::ServeQueued());
            EXPECT_EQ(m_main->DeskCount(), 3);
            EXPECT_EQ(m_main->ActiveDesk(), before);
            EXPECT_EQ(m_main->Panel1()->activeSubWindow(), before->parentWidget());
            EXPECT_FALSE(m_main->isMinimized());
        }
    }
}

// A session that refuses to be read gives no picture: an error, and no document of black
// pixels.
TEST_F(ImportTest, CaptureOfAScreenThatGivesNoPictureIsAnError)
{
    struct RefusingScreen {
        glimt::ScreenGrabber previous = glimt::SetScreenGrabber([](int, int, int, int) { return QImage(); });
        ~RefusingScreen() { glimt::SetScreenGrabber(previous); }
    } refusing;
    AnswerNewImage(true, 32, 32, 4);
    m_modals.Then([] { return QApplication::activeModalWidget(); },
                  [](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
    Trigger("actnCapture");
    EXPECT_EQ(m_main->DeskCount(), 0);
    EXPECT_EQ(m_dialogs.Texts(Kind::Error), QStringList{QStringLiteral("The screen could not be captured!")});
    EXPECT_FALSE(m_main->isMinimized());
}
