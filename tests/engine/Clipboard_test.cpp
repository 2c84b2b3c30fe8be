/*
 * Checks the system clipboard from both ends. Questions about the offered formats and their data
 * are answered later through callbacks, and pure helpers pick a paste or text format and decode
 * the chosen bytes into a picture or text. The first two tests copy through tmyClipMngr and read
 * back through glimt::SystemClipboard, so they need the GUI application and an event loop that
 * WaitFor and ServeQueued turn. The remaining tests feed hand-made bytes, files, a FIFO and
 * devices to the decoders, which must either return a picture or throw glimt::Error.
 */
#include "engine/Clipboard.h"
#include "engine/BmpCodec.h"
#include "engine/Errors.h"
#include "engine/Myclipmngr.h"

#include "tests/support/FileBytes.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/IcoBuilder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/WaitFor.h"

#include <QUrl>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

using glimt::test::EnsureGuiApplication;

// Each channel is cast to a byte, so callers pass values from 0 to 255; larger values wrap.
TmyPixel Px(int r, int g, int b, int a)
{
    return TmyPixel::CreateRGBA(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a));
}

// Writes v most significant byte first, as PNG stores its lengths, sizes and CRCs; for example,
// 300 becomes 00 00 01 2C.
void AppendBE32(QByteArray& out, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char((v >> shift) & 0xFF));
}

// Builds one PNG chunk. The length counts only the payload, and type is taken as exactly four
// characters.
void AppendChunk(QByteArray& out, const char* type, const QByteArray& payload)
{
    AppendBE32(out, std::uint32_t(payload.size()));
    const QByteArray body = QByteArray(type, 4) + payload;
    out += body;
    // The CRC covers the type and the payload but not the length; zlib's crc32 started from 0 is
    // the CRC the PNG format uses.
    AppendBE32(out, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
}

// A PNG whose header claims width x height RGBA pixels, followed by `idat` as its only data.
QByteArray ClaimingPng(std::uint32_t width, std::uint32_t height, const QByteArray& idat)
{
    // The eight-byte PNG signature that every PNG starts with.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    AppendBE32(ihdr, width);
    AppendBE32(ihdr, height);
    ihdr += QByteArray("\x08\x06\x00\x00\x00", 5);
    AppendChunk(png, "IHDR", ihdr);
    // A single IDAT, however short, so the header is the only place the picture's size is stated.
    AppendChunk(png, "IDAT", idat);
    AppendChunk(png, "IEND", {});
    return png;
}

// A 3 x 2 opaque picture whose pixel (1, 0) alone is half transparent, so a decoder that drops
// alpha shows it at that one pixel.
QImage HalfTransparentPicture()
{
    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.fill(qRgba(200, 100, 50, 255));
    picture.setPixel(1, 0, qRgba(10, 20, 30, 128));
    return picture;
}

} // namespace

// The answers come from the event loop, never inside the call, and our own copy comes back
// with its alpha.
TEST(SystemClipboard, OurCopyComesBackThroughAnswersThatComeLater)
{
    EnsureGuiApplication();
    glimt::SystemClipboard clipboard;
    tmyClipMngr clip(clipboard);
    TmyImagePal image(2, 3, 32);
    image.Fill(Px(200, 100, 50, 255));
    // This is the only pixel that is not opaque, so alpha is checked here on the way out and on
    // the way back.
    image.Pixel(1, 0) = Px(0, 0, 255, 100);
    clip.CopyImage(image);

    std::optional<QStringList> formats;
    clipboard.AskFormats([&](const QStringList& f) { formats = f; });
    // The callback captures formats by reference, so an answer given inside AskFormats would
    // already have set it here.
    EXPECT_FALSE(formats) << "answered inside the call";
    ASSERT_TRUE(glimt::test::WaitFor([&] { return formats.has_value(); }));
    // PasteFormat picks a picture format among those offered; an empty result means none, and the
    // failure message then lists what was offered.
    const QString format = glimt::PasteFormat(*formats);
    ASSERT_FALSE(format.isEmpty()) << formats->join(QLatin1Char(' ')).toStdString();

    // The outer optional says whether the callback ran, and the inner one whether it gave bytes.
    std::optional<std::optional<QByteArray>> bytes;
    clipboard.ReadFormat(format, [&](const std::optional<QByteArray>& b) { bytes = b; });
    EXPECT_FALSE(bytes);
    ASSERT_TRUE(glimt::test::WaitFor([&] { return bytes.has_value(); }));
    ASSERT_TRUE(bytes->has_value());
    const glimt::PictureBitmap picture = glimt::DecodeClipboardPicture(format, **bytes);
    ASSERT_EQ(picture.Pixels.Width(), 3);
    // The format picked here carries no alpha, so the blue pixel at alpha 100 comes back mixed
    // with white and fully opaque.
    EXPECT_EQ(picture.Pixels.Pixel(1, 0), Px(154, 154, 254, 255)) << "a plain bitmap, blended over white";

    TmyImagePal target(1, 1, 32);
    TmyImagePal original;
    // Pasting our own copy restores the original alpha, which the decoded picture above no longer
    // has; target must then match image pixel for pixel.
    clip.PasteImage(picture, target, original, 16, 16);
    EXPECT_TRUE(target.SamePixels(image)) << "our copy comes back with its alpha";
}

// Questions are independent: each is answered once, a newer one does not silence an older one
// (a paste is not lost to a refresh asked after it), and nothing is answered once its asker
// gave it up or once the clipboard object is gone.
TEST(SystemClipboard, EveryQuestionIsAnsweredOnceWhileTheClipboardIsThere)
{
    EnsureGuiApplication();
    // Index 0 counts the older of two equal questions and index 1 the newer one, so waiting on the
    // newer ones also shows that the older ones were not dropped.
    int formats[2] = {0, 0};
    int reads[2] = {0, 0};
    int givenUp = 0;
    int late = 0;
    {
        glimt::SystemClipboard clipboard;
        // Two questions are kept by handle and given up before any turn of the event loop, so
        // their callbacks must never run.
        const glimt::ClipboardQuestion dropped[] = {
            clipboard.AskFormats([&givenUp](const QStringList&) { ++givenUp; }),
            clipboard.ReadFormat(QStringLiteral("image/png"),
                                 [&givenUp](const std::optional<QByteArray>&) { ++givenUp; }),
        };
        for (int& f : formats)
            clipboard.AskFormats([&f](const QStringList&) { ++f; });
        for (int& r : reads)
            clipboard.ReadFormat(QStringLiteral("image/png"), [&r](const std::optional<QByteArray>&) { ++r; });
        // GiveUp comes after the later questions were asked, so giving up one question must leave
        // the others alone.
        for (const glimt::ClipboardQuestion q : dropped)
            clipboard.GiveUp(q);
        ASSERT_TRUE(glimt::test::WaitFor([&] { return formats[1] == 1 && reads[1] == 1; }));
        EXPECT_EQ(formats[0], 1);
        EXPECT_EQ(reads[0], 1);
        // Runs whatever is still queued, so a late answer to a question that was given up would be
        // counted before the check.
        glimt::test::ServeQueued();
        EXPECT_EQ(givenUp, 0);

        // Asked just before clipboard is destroyed at the closing brace; the ServeQueued after the
        // brace gives any late answer its chance to arrive and be counted.
        clipboard.AskFormats([&late](const QStringList&) { ++late; });
        clipboard.ReadFormat(QStringLiteral("image/png"), [&late](const std::optional<QByteArray>&) { ++late; });
    }
    glimt::test::ServeQueued();
    EXPECT_EQ(late, 0);
    // Four means each of the four kept questions was answered exactly once.
    EXPECT_EQ(formats[0] + formats[1] + reads[0] + reads[1], 4);
}

TEST(PasteFormat, PicturesComeFirstThenAListOfFiles)
{
    EnsureGuiApplication();
    // Each row lists the formats in the order they are offered. The chosen format shows that the
    // order of preference decides, not the offered order, and an empty string means nothing to
    // paste.
    const struct {
        const char* name;
        QStringList offered;
        const char* chosen;
    } rows[] = {
        {"PNG before a bitmap", {"TARGETS", "image/bmp", "image/png"}, "image/png"},
        {"a bitmap before JPEG", {"image/jpeg", "text/plain", "image/bmp"}, "image/bmp"},
        {"names in any case", {"IMAGE/PNG"}, "IMAGE/PNG"},
        {"a picture before a list of files", {"text/uri-list", "image/gif"}, "image/gif"},
        {"the program's own picture", {"application/x-qt-image"}, "application/x-qt-image"},
        {"another picture Qt reads", {"text/plain", "image/x-portable-pixmap"}, "image/x-portable-pixmap"},
        {"a list of files", {"text/plain", "text/uri-list"}, "text/uri-list"},
        {"text only", {"TARGETS", "TIMESTAMP", "text/plain", "UTF8_STRING"}, ""},
        {"nothing", {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(glimt::PasteFormat(row.offered), QString::fromLatin1(row.chosen));
    }
}

// Text boxes take UTF-8 text first; the X names of Latin-1 text are read as Latin-1.
TEST(TextFormat, UnicodeTextComesFirstAndEachIsReadInItsEncoding)
{
    // The same kind of list as "text only" above, which gave no picture format, here yields a text
    // format.
    const struct {
        const char* name;
        QStringList offered;
        const char* chosen;
    } rows[] = {
        {"UTF-8 before Latin-1", {"TARGETS", "STRING", "UTF8_STRING"}, "UTF8_STRING"},
        {"a MIME name with its charset first", {"text/plain", "text/plain;charset=utf-8"}, "text/plain;charset=utf-8"},
        {"names in any case", {"utf8_string"}, "utf8_string"},
        {"Latin-1 only", {"TIMESTAMP", "STRING"}, "STRING"},
        {"pictures only", {"image/png", "text/uri-list"}, ""},
        {"nothing", {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(glimt::TextFormat(row.offered), QString::fromLatin1(row.chosen));
    }
    const QByteArray e = QByteArray("\xe9");
    // STRING is read as Latin-1, so the single byte E9 is the character U+00E9; the other two
    // names are read as UTF-8, where that character is the two bytes C3 A9.
    EXPECT_EQ(glimt::DecodeClipboardText(QStringLiteral("STRING"), e), QString(QChar(0xe9)));
    EXPECT_EQ(glimt::DecodeClipboardText(QStringLiteral("UTF8_STRING"), QByteArray("\xc3\xa9")), QString(QChar(0xe9)));
    EXPECT_EQ(glimt::DecodeClipboardText(QStringLiteral("text/plain"), QByteArray("\xc3\xa9")), QString(QChar(0xe9)));
}

TEST(DecodeClipboardPicture, PicturesOfEveryKindAreRead)
{
    EnsureGuiApplication();
    glimt::test::TempFiles files;
    // Kept both as raw bytes and as a file, so that a list of files can name it.
    const QByteArray png = glimt::test::QtPngBytes(HalfTransparentPicture());
    const QString pngFile = files.Write(QStringLiteral("half transparent.png"), png);
    TmyImage opaque(2, 3);
    opaque.Fill(Px(1, 2, 3, 255));
    // 24 bits per pixel carry no alpha, hence BitmapAlpha::Opaque in its row.
    const QByteArray bmp = glimt::EncodeBmp(opaque, 24);

    const struct {
        const char* name;
        QString format;
        QByteArray bytes;
        int width;
        TmyPixel at10;
        glimt::BitmapAlpha alpha;
    } rows[] = {
        {"PNG keeps its alpha", QStringLiteral("image/png"), png, 3, Px(10, 20, 30, 128), glimt::BitmapAlpha::FourthByte},
        {"a 24-bit bitmap is opaque", QStringLiteral("image/bmp"), bmp, 3, Px(1, 2, 3, 255), glimt::BitmapAlpha::Opaque},
        {"a list of files gives its first local file", QStringLiteral("text/uri-list"),
         "# copied\r\nhttp://example.invalid/x.png\r\n" + QUrl::fromLocalFile(pngFile).toEncoded() + "\r\n", 3,
         Px(10, 20, 30, 128), glimt::BitmapAlpha::FourthByte},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const glimt::PictureBitmap picture = glimt::DecodeClipboardPicture(row.format, row.bytes);
        // Every row is 3 wide and 2 high, and pixel (1, 0) is the one whose value is checked.
        ASSERT_EQ(picture.Pixels.Width(), row.width);
        ASSERT_EQ(picture.Pixels.Height(), 2);
        EXPECT_EQ(picture.Pixels.Pixel(1, 0), row.at10);
        EXPECT_EQ(picture.Alpha, row.alpha);
    }
}

// Data that claims to be a picture and is not gives an error to report, never a crash, a hang
// or a huge allocation.
TEST(DecodeClipboardPicture, DataThatIsNoPictureIsRefused)
{
    EnsureGuiApplication();
    glimt::test::TempFiles files;
    const QByteArray png = glimt::test::QtPngBytes(HalfTransparentPicture());
    const QString fifo = files.Path(QStringLiteral("pipe.png"));
    // A FIFO named like a PNG. Reading it would wait for a writer that never comes, so it must be
    // refused rather than block.
    ASSERT_TRUE(glimt::test::MakeFifo(fifo));
    const QString text = files.Write(QStringLiteral("notes.png"), "not a picture at all");
    auto list = [](const QString& path) { return QUrl::fromLocalFile(path).toEncoded() + "\n"; };
    // The claiming PNG asks for 30000 x 30000 pixels at four bytes each, about 3.6 billion bytes,
    // from 10 bytes of data, so it must be refused without an allocation of that size. /dev/zero
    // never ends.
    const struct {
        const char* name;
        const char* format;
        QByteArray bytes;
    } rows[] = {
        {"empty", "image/png", {}},
        {"broken PNG", "image/png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(40, 'x')},
        {"truncated PNG", "image/png", png.left(png.size() / 2)},
        {"PNG claiming 30000 x 30000 with a 10-byte IDAT", "image/png", ClaimingPng(30000, 30000, QByteArray(10, '\x01'))},
        {"garbage bitmap", "image/bmp", QByteArray("BM", 2) + QByteArray(60, '\xff')},
        {"no format at all", "image/png", QByteArray(64, '\x07')},
        {"a list naming a FIFO", "text/uri-list", list(fifo)},
        {"a list naming /dev/zero", "text/uri-list", list(QStringLiteral("/dev/zero"))},
        {"a list naming a missing file", "text/uri-list", list(files.Path(QStringLiteral("gone.png")))},
        {"a list naming a file that is no picture", "text/uri-list", list(text)},
        {"a list without a local file", "text/uri-list", "https://example.invalid/a.png\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row must throw glimt::Error itself; a crash, a hang or an exception of another
        // type fails the test.
        EXPECT_THROW(glimt::DecodeClipboardPicture(QString::fromLatin1(row.format), row.bytes), glimt::Error);
    }
}
