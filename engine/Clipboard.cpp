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

namespace glimt {

namespace {

const QString kQtImage = QStringLiteral("application/x-qt-image");
const QString kUriList = QStringLiteral("text/uri-list");

// The largest file a list of files may make the paste read.
constexpr qint64 kMaxPictureFileBytes = qint64(256) << 20;

const std::uint8_t* Bytes(const QByteArray& b)
{
    return reinterpret_cast<const std::uint8_t*>(b.constData());
}

// A picture in a format of the program's own readers, else in one Qt reads.
PictureBitmap DecodePictureBytes(const QByteArray& bytes)
{
    const std::size_t size = std::size_t(bytes.size());
    switch (DetectImageFileTypeOf(bytes)) {
    case iftPng:
        return {DecodePng(Bytes(bytes), size), BitmapAlpha::FourthByte};
    case iftBmp: {
        BmpPicture bmp = DecodeBmp(Bytes(bytes), size);
        return {std::move(bmp.Pixels), bmp.BitCount == 32 ? BitmapAlpha::FourthByte : BitmapAlpha::Opaque};
    }
    case iftJpeg:
        return {DecodeJpeg(Bytes(bytes), size), BitmapAlpha::Opaque};
    case iftGif: {
        const GifPicture gif = DecodeGif(Bytes(bytes), size);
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
    const QSize claimed = reader.size();
    if (!reader.canRead() || !claimed.isValid())
        throw Error(QStringLiteral("The clipboard holds no picture that can be read"));
    CheckPictureSize(claimed.width(), claimed.height(), "clipboard");
    QImage image;
    if (!reader.read(&image) || image.isNull())
        throw Error(QStringLiteral("The clipboard's picture could not be decoded: %1").arg(reader.errorString()));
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
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            return url.toLocalFile();
    }
    throw Error(QStringLiteral("The clipboard's list of files names no local file"));
}

QByteArray EncodedPicture(const QImage& image)
{
    if (image.isNull() || std::int64_t(image.width()) * image.height() > TmyImage::MaxPixels)
        return {};
    return EncodePng(TmyImage::FromQImage(image));
}

} // namespace

SystemClipboard::SystemClipboard(QClipboard::Mode mode) : m_mode(mode) {}

// The reader's thread ends with it, before this object: no answer of it arrives later.
SystemClipboard::~SystemClipboard() = default;

X11ClipboardReader* SystemClipboard::X11()
{
#if GLIMT_HAVE_XCB
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    if (!m_x11)
        m_x11 = std::make_unique<X11ClipboardReader>(QByteArray(), m_mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD");
    return m_x11.get();
#else
    return nullptr;
#endif
}

void SystemClipboard::AskFormats(FormatsAnswer answer)
{
    const std::uint64_t question = ++m_formatsQuestion;
    auto deliver = [this, question, answer](const QStringList& formats) {
        if (question == m_formatsQuestion)
            answer(formats);
    };
    if (X11ClipboardReader* x11 = X11()) {
        x11->AskTargets(FormatsPatienceMs, [this, deliver](const std::optional<QList<QByteArray>>& targets) {
            QStringList formats;
            for (const QByteArray& t : targets.value_or(QList<QByteArray>()))
                formats.append(QString::fromLatin1(t));
            QMetaObject::invokeMethod(this, [deliver, formats] { deliver(formats); }, Qt::QueuedConnection);
        });
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, deliver] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(m_mode);
            deliver(data ? data->formats() : QStringList());
        },
        Qt::QueuedConnection);
}

void SystemClipboard::ReadFormat(const QString& format, DataAnswer answer)
{
    const std::uint64_t question = ++m_dataQuestion;
    auto deliver = [this, question, answer](const std::optional<QByteArray>& bytes) {
        if (question == m_dataQuestion)
            answer(bytes);
    };
    if (X11ClipboardReader* x11 = X11()) {
        x11->ReadTarget(format.toLatin1(), DataPatienceMs, [this, deliver](const std::optional<QByteArray>& bytes) {
            QMetaObject::invokeMethod(this, [deliver, bytes] { deliver(bytes); }, Qt::QueuedConnection);
        });
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, deliver, format] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData(m_mode);
            if (!data || !data->hasFormat(format)) {
                deliver(std::nullopt);
            } else if (format == kQtImage) {
                // A picture the clipboard holds as a picture (one put there by this program):
                // it goes the way of any other, as PNG.
                const QByteArray png = EncodedPicture(qvariant_cast<QImage>(data->imageData()));
                deliver(png.isEmpty() ? std::nullopt : std::optional<QByteArray>(png));
            } else {
                deliver(data->data(format));
            }
        },
        Qt::QueuedConnection);
}

void SystemClipboard::SetBitmap(const QImage& bitmap)
{
    QGuiApplication::clipboard()->setImage(bitmap.convertToFormat(QImage::Format_RGB32));
}

namespace {

// The name under which `formats` offers `wanted` (names compare without regard to case).
QString Offered(const QStringList& formats, const QString& wanted)
{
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
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& f : formats) {
        if (f.startsWith(QLatin1String("image/"), Qt::CaseInsensitive) && readable.contains(f.toLatin1().toLower()))
            return f;
    }
    return offered(kUriList);
}

PictureBitmap DecodeClipboardPicture(const QString& format, const QByteArray& bytes)
{
    if (format.compare(kUriList, Qt::CaseInsensitive) == 0)
        return DecodePictureBytes(ReadWholeFile(FirstLocalFile(bytes), kMaxPictureFileBytes));
    return DecodePictureBytes(bytes);
}

} // namespace glimt
