/*
 * Serves the clipboard questions and decodes what a paste or a text box gets. Each question gets a
 * number that stays in m_open until it is answered or given up. Under the xcb platform, questions
 * go to a reader shared per selection; its callbacks run on the reader's thread and hand their
 * answers to Deliver. Elsewhere Qt's clipboard is read from a queued call. Delivery runs on the
 * application's thread: it checks m_alive, then erases the question, and answers only if the erase
 * found it. Pictures go to the program's own decoders by detected type, else to QImageReader.
 */
#include "engine/Clipboard.h"

#include "engine/BmpCodec.h"
#include "engine/ClipboardX11.h"
#include "engine/Errors.h"
#include "engine/GifCodec.h"
#include "engine/GifFrames.h"
#include "engine/JpegCodec.h"
#include "engine/PictureLimits.h"
#include "engine/PngCodec.h"
#include "engine/SafeFile.h"
#include "engine/TypeCheck.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>

#include <map>
#include <mutex>

#if GLIMT_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#endif

namespace glimt {

namespace {

// Qt's name for a picture held as a QImage; ReadFormat hands it on as PNG bytes.
const QString kQtImage = QStringLiteral("application/x-qt-image");
const QString kUriList = QStringLiteral("text/uri-list");

// The largest file a list of files may make the paste read.
constexpr qint64 kMaxPictureFileBytes = qint64(256) << 20;

// A view of the array's own storage, valid only while `b` lives unchanged.
const std::uint8_t* Bytes(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

// A picture in a format of the program's own readers, else in one Qt reads.
PictureBitmap DecodePictureBytes(const QByteArray& bytes)
{
    const std::size_t size = std::size_t(bytes.size());
    // The reader is chosen by what the bytes are, not by the format they came under.
    switch (DetectImageFileTypeOf(bytes)) {
    case iftPng:
        return {DecodePng(Bytes(bytes), size), BitmapAlpha::FourthByte};
    case iftBmp: {
        BmpPicture bmp = DecodeBmp(Bytes(bytes), size);
        // Only 32-bit bitmaps carry alpha (see BmpPicture), so every other depth is marked opaque.
        return {std::move(bmp.Pixels), bmp.BitCount == 32 ? BitmapAlpha::FourthByte : BitmapAlpha::Opaque};
    }
    case iftJpeg:
        return {DecodeJpeg(Bytes(bytes), size), BitmapAlpha::Opaque};
    case iftGif: {
        const GifPicture gif = DecodeGif(Bytes(bytes), size);
        // A canvas the size of the GIF's logical screen (height given first), transparent white,
        // with frame 0 drawn on it.
        PictureBitmap bitmap{TmyImage(gif.ScreenHeight, gif.ScreenWidth), BitmapAlpha::FourthByte};
        bitmap.Pixels.Fill(TmyPixel::CreateRGBA(255, 255, 255, 0));
        ComposeGifFrame(bitmap.Pixels, gif, 0);
        return bitmap;
    }
    default:
        break;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's claimed size is checked before decoding, so an oversized picture throws before
    // any pixels are allocated.
    const QSize claimed = reader.size();
    if (!reader.canRead() || !claimed.isValid())
        throw Error(QStringLiteral("The clipboard holds no picture that can be read"));
    CheckPictureSize(claimed.width(), claimed.height(), "clipboard");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw Error(QStringLiteral("The clipboard's picture could not be decoded: %1").arg(reader.errorString()));
    // The decoded image is checked too, since its size is what TmyImage::FromQImage receives.
    CheckPictureSize(image.width(), image.height(), "clipboard");
    const BitmapAlpha alpha = image.hasAlphaChannel() ? BitmapAlpha::FourthByte : BitmapAlpha::Opaque;
    return {TmyImage::FromQImage(image), alpha};
}

// The first local file of a list of files (RFC 2483: one URI a line, "#" starts a comment).
QString FirstLocalFile(const QByteArray& list)
{
    for (const QByteArray& raw : list.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QUrl url = QUrl::fromEncoded(line);
        // URLs that are not local files are skipped; the first local one wins.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    }
    throw Error(QStringLiteral("The clipboard's list of files names no local file"));
}

QByteArray EncodedPicture(const QImage& image)
{
    // A null image, or one past TmyImage::MaxPixels, gives an empty array, which ReadFormat
    // reports as no data.
    if (image.isNull() || std::int64_t(image.width()) * image.height() > TmyImage::MaxPixels)
        return {};
    return EncodePng(TmyImage::FromQImage(image));
}

#if GLIMT_HAVE_XCB
// The reader of a selection of the display Qt is on, made when first asked for and shared
// while anything holds it.
std::shared_ptr<X11ClipboardReader> SharedReader(const QByteArray& selection)
{
    static std::mutex mutex;
    // Weak pointers: a reader lives while some SystemClipboard holds it, and a later call makes a
    // new one once all have let go. The mutex guards the map against concurrent callers.
    static std::map<QByteArray, std::weak_ptr<X11ClipboardReader>> readers;
    std::lock_guard<std::mutex> lock(mutex);
    std::weak_ptr<X11ClipboardReader>& slot = readers[selection];
    std::shared_ptr<X11ClipboardReader> reader = slot.lock();
    if (!reader) {
        // Qt's display, which "-display" may have named: $DISPLAY may name another or none.
        QByteArray display;
        // Off X11 the native interface is null and the name stays empty.
        if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            display = DisplayNameOf(x11->display());
        reader = std::make_shared<X11ClipboardReader>(display, selection);
        slot = reader;
    }
    return reader;
}
#endif

// Runs `deliver` on the application's thread unless `alive` has expired by then. Safe to call
// from any thread.
void PostUnlessGone(const std::weak_ptr<const bool>& alive, std::function<void()> deliver)
{
    // Queued onto the application object, so the lambda runs in its thread's event loop, where
    // `alive` is tested.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive, deliver = std::move(deliver)] {
            if (alive.lock())
                deliver();
        },
        Qt::QueuedConnection);
}

} // namespace

SystemClipboard::SystemClipboard(QClipboard::Mode mode) : m_mode(mode) {}

// The shared reader may answer after this object is gone: what its callbacks post checks
// m_alive first, on this object's thread, and touches nothing of it before.
SystemClipboard::~SystemClipboard()
{
    // Without an X reader, open questions are only queued posts, which the expiry of m_alive
    // drops.
    if (!m_x11)
        return;
    for (const auto& [question, readerQuestion] : m_open)
        m_x11->GiveUp(readerQuestion);
}

ClipboardQuestion SystemClipboard::Open()
{
    // Pre-increment: the first question is 1, so a question is never 0.
    const ClipboardQuestion question = ++m_lastQuestion;
    m_open.emplace(question, 0);
    return question;
}

void SystemClipboard::Deliver(const std::weak_ptr<const bool>& alive, SystemClipboard* self,
                              ClipboardQuestion question, std::function<void()> deliver)
{
    PostUnlessGone(alive, [self, question, deliver = std::move(deliver)] {
        // The erase both tests and closes the question: a given-up one is gone, so nothing is
        // delivered, and none is delivered twice.
        if (self->m_open.erase(question))
            deliver();
    });
}

void SystemClipboard::GiveUp(ClipboardQuestion question)
{
    const auto it = m_open.find(question);
    if (it == m_open.end())
        return;
    // The stored number is 0 for questions read from Qt's clipboard; those have only a queued
    // post, which the erase below silences.
    if (it->second && m_x11)
        m_x11->GiveUp(it->second);
    m_open.erase(it);
}

X11ClipboardReader* SystemClipboard::X11()
{
#if GLIMT_HAVE_XCB
    // A build with xcb may still run on Wayland or offscreen; the platform decides at run time.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    if (!m_x11)
        m_x11 = SharedReader(m_mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD");
    return m_x11.get();
#else
    // Built without a reader of X displays, which this build of Qt cannot be on.
    return nullptr;
#endif
}

ClipboardQuestion SystemClipboard::AskFormats(FormatsAnswer answer)
{
    const ClipboardQuestion question = Open();
    if (X11ClipboardReader* x11 = X11()) {
        // The callback runs on the reader's thread: it uses only its captured copies, and Deliver
        // touches `self` only on the application's thread.
        m_open[question] = x11->AskTargets(
            FormatsPatienceMs,
            [alive = Alive(), self = this, question, answer](const std::optional<QList<QByteArray>>& targets) {
                QStringList formats;
                // No value (no answer in time) becomes an empty list, as the interface promises.
                for (const QByteArray& t : targets.value_or(QList<QByteArray>()))
                    formats.append(QString::fromLatin1(t));
                Deliver(alive, self, question, [answer, formats] { answer(formats); });
            });
        return question;
    }
    // Qt's data is at hand at once, yet the answer is still posted, so that it comes later and
    // once, like the X answers.
    Deliver(Alive(), this, question, [this, answer] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(m_mode);
        answer(data ? data->formats() : QStringList());
    });
    return question;
}

ClipboardQuestion SystemClipboard::ReadFormat(const QString& format, DataAnswer answer)
{
    const ClipboardQuestion question = Open();
    if (X11ClipboardReader* x11 = X11()) {
        m_open[question] = x11->ReadTarget(
            format.toLatin1(), DataPatienceMs,
            [alive = Alive(), self = this, question, answer](const std::optional<QByteArray>& bytes) {
                Deliver(alive, self, question, [answer, bytes] { answer(bytes); });
            });
        return question;
    }
    Deliver(Alive(), this, question, [this, answer, format] {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData(m_mode);
        if (!data || !data->hasFormat(format)) {
            answer(std::nullopt);
        } else if (format == kQtImage) {
            // A picture the clipboard holds as a picture (one put there by this program):
            // it goes the way of any other, as PNG.
            const QByteArray png = EncodedPicture(qvariant_cast<QImage>(data->imageData()));
            // An image that could not be encoded counts as no data.
            answer(png.isEmpty() ? std::nullopt : std::optional<QByteArray>(png));
        } else {
            answer(data->data(format));
        }
    });
    return question;
}

void SystemClipboard::SetBitmap(const QImage& bitmap)
{
    // RGB32 drops alpha, so the clipboard gets a plain bitmap.
    QGuiApplication::clipboard()->setImage(bitmap.convertToFormat(QImage::Format_RGB32));
}

namespace {

// The name under which `formats` offers `wanted` (names compare without regard to case).
QString Offered(const QStringList& formats, const QString& wanted)
{
    // Returns the name as offered, so that a later ReadFormat asks with the owner's own spelling.
    for (const QString& f : formats) {
        if (f.compare(wanted, Qt::CaseInsensitive) == 0)
            return f;
    }
    return {};
}

// Text formats by preference: the X names of Latin-1 text come last.
const char* const kUtf8Texts[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"};
const char* const kLatin1Texts[] = {"STRING", "TEXT"};

} // namespace

QString TextFormat(const QStringList& formats)
{
    // Every UTF-8 name is tried before any Latin-1 one, whatever order the clipboard lists them
    // in.
    for (const char* wanted : kUtf8Texts) {
        if (const QString f = Offered(formats, QString::fromLatin1(wanted)); !f.isEmpty())
            return f;
    }
    for (const char* wanted : kLatin1Texts) {
        if (const QString f = Offered(formats, QString::fromLatin1(wanted)); !f.isEmpty())
            return f;
    }
    return {};
}

QString DecodeClipboardText(const QString& format, const QByteArray& bytes)
{
    // Only STRING and TEXT are read as Latin-1; every other format is read as UTF-8.
    for (const char* latin1 : kLatin1Texts) {
        if (format.compare(QString::fromLatin1(latin1), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(bytes);
    }
    return QString::fromUtf8(bytes);
}

QString PasteFormat(const QStringList& formats)
{
    auto offered = [&formats](const QString& wanted) { return Offered(formats, wanted); };
    static const char* const preferred[] = {"image/png",        "image/bmp",  "image/x-bmp", "image/x-ms-bmp",
                                            "image/x-win-bitmap", "image/jpeg", "image/gif"};
    for (const char* wanted : preferred) {
        if (const QString f = offered(QString::fromLatin1(wanted)); !f.isEmpty())
            return f;
    }
    if (const QString f = offered(kQtImage); !f.isEmpty())
        return f;
    // Qt lists its MIME types in lower case, hence the lowered comparison; the clipboard's own
    // order decides among them.
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& f : formats) {
        if (f.startsWith(QLatin1String("image/"), Qt::CaseInsensitive) && readable.contains(f.toLatin1().toLower()))
            return f;
    }
    // A list of files comes last; empty when that is not offered either.
    return offered(kUriList);
}

PictureBitmap DecodeClipboardPicture(const QString& format, const QByteArray& bytes)
{
    if (format.compare(kUriList, Qt::CaseInsensitive) == 0)
        return DecodePictureBytes(ReadWholeFile(FirstLocalFile(bytes), kMaxPictureFileBytes));
    return DecodePictureBytes(bytes);
}

} // namespace glimt
