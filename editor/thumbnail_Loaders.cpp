// The loaders of the thumbnail view: the images of an icon, the icons of an executable, the
// frames of a GIF, and the files of a folder listed behind the call.
#include "editor/thumbnail.h"

#include "engine/GifCodec.h"
#include "engine/GifFrames.h"
#include "engine/MyIcoIO.h"
#include "engine/MyIcon.h"
#include "engine/Mypreview.h"
#include "engine/PictureThumbnail.h"
#include "engine/ShellIcons.h"
#include "engine/TypeCheck.h"
#include "engine/language.h"
#include "engine/myextract.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStatusBar>
#include <QTimer>

namespace glimt {

std::vector<TListedIcon> ListExeIcons(const QString& fileName)
{
    TShellIcons shell;
    if (!shell.Load(fileName))
        return {};
    return ListExeIcons(shell);
}

std::vector<TListedIcon> ListExeIcons(const TShellIcons& shell)
{
    std::vector<TListedIcon> listed;
    const TExeIconFile* module = shell.Module();
    for (int i = 0; i < shell.Count(); ++i) {
        const int images = module ? module->ImageCount(module->FindGroup(QString::number(i))) : -1;
        if (images != 0)
            listed.push_back({i, images});
    }
    return listed;
}

QString ImageTileCaption(const TmyImagePal& image)
{
    static const char* const suffix[] = {" - 2", " - 16", " - 256", " - True", " - XP"};
    const int depths[] = {1, 4, 8, 24, 32};
    QString caption = QString::number(image.Width()) + QLatin1Char('x') + QString::number(image.Height());
    for (int i = 0; i < 5; ++i)
        if (depths[i] == image.BitDepth)
            caption += QLatin1String(suffix[i]);
    return caption;
}

} // namespace glimt

namespace {

// Busy from construction to destruction, so that an error leaving a loader ends it too.
class LoadGuard {
public:
    explicit LoadGuard(TThumbail& view) : m_view(view) { m_view.BeginLoad(); }
    ~LoadGuard() { m_view.EndLoad(); }
    LoadGuard(const LoadGuard&) = delete;
    LoadGuard& operator=(const LoadGuard&) = delete;

private:
    TThumbail& m_view;
};

QString Progress(const QString& format, int i1, int i2)
{
    return glimt::ReplaceOnce(glimt::ReplaceOnce(format, QStringLiteral("%i1"), QString::number(i1)), QStringLiteral("%i2"),
        QString::number(i2));
}

QImage OverWhite(const TmyImagePal& image)
{
    QImage picture;
    TmyPreview::RenderToImage(image, picture, 0xFFFFFF);
    return picture;
}

// A picture whose pixels are opaque or fully transparent, shown over white.
QImage OverWhite(const TmyImage& image)
{
    QImage picture(image.Width(), image.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.Height(); ++y) {
        const TmyPixel* src = image.Row(y);
        auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < image.Width(); ++x)
            out[x] = src[x].A == 0 ? qRgb(255, 255, 255) : qRgb(src[x].R, src[x].G, src[x].B);
    }
    return picture;
}

// The picture the shell shows for icon `index` of a file: its image nearest to 32x32, drawn at
// 32x32 with its alpha. A null picture when there is none.
QImage ShellPicture(const glimt::TShellIcons& shell, int index)
{
    QByteArray ico;
    std::unique_ptr<TmyIcon> icon;
    if (!shell.ImageFile(index, ico) || !TmyIcoIO(false).LoadFromBytes(icon, ico) || !icon || icon->Count() == 0)
        return QImage();
    const QImage picture = icon->Image(0).ToQImage();
    return picture.size() == QSize(32, 32) ? picture : picture.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

void TThumbail::ShowProgress(const QString& format, int i1, int i2)
{
    // A status bar repaints at once for each text: while a loader runs, a few a second.
    if (!StatusBar || m_progressClock.elapsed() < 100)
        return;
    m_progressClock.restart();
    SetStatusText(Progress(format, i1, i2));
}

void TThumbail::LoadIconImages(const TmyIcon& icon)
{
    if (Busy)
        return;
    const QString progress = glimt::Msg("msgReadObject", "Reading object %i1 from %i2");
    // The document may replace or change its icon before the tiles are painted.
    auto images = std::make_shared<const TmyIcon>(icon);
    const int n = images->Count();
    {
        LoadGuard busy(*this);
        ClearItems();
        Items.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i) {
            SetItemCaption(AddItem()->Index, glimt::ImageTileCaption(images->Image(i)));
            ShowProgress(progress, i + 1, n);
        }
        m_source = [images](int i, int, QImage& graphic, int&, int&) {
            if (i >= images->Count())
                return false;
            graphic = OverWhite(images->Image(i));
            return true;
        };
    }
    SetStatusText(glimt::MsgI("msgObject", "%i1 objects", n));
}

void TThumbail::LoadExeIcons(const QString& fileName)
{
    if (Busy)
        return;
    const QString progress = glimt::Msg("msgReadObject", "Reading object %i1 from %i2");
    // The file is read and parsed once: for the listing now and for the pictures later.
    auto shell = std::make_shared<glimt::TShellIcons>();
    shell->Load(fileName);
    const int n = shell->Count();
    {
        LoadGuard busy(*this);
        ClearItems();
        m_listedIcons = glimt::ListExeIcons(*shell);
        Items.reserve(m_listedIcons.size());
        const QString iconFormat = glimt::Msg("msgIcon", "Icon %i1");
        int k = 0;
        for (const glimt::TListedIcon& icon : m_listedIcons) {
            ++k;
            QString caption = glimt::ReplaceOnce(iconFormat, QStringLiteral("%i1"), QString::number(k));
            if (icon.Images != -1)
                caption += QStringLiteral(" (") + QString::number(icon.Images) + QLatin1Char(')');
            SetItemCaption(AddItem()->Index, caption);
            ShowProgress(progress, k, n);
        }
        std::vector<int> shown;
        shown.reserve(m_listedIcons.size());
        for (const glimt::TListedIcon& icon : m_listedIcons)
            shown.push_back(icon.Index);
        m_source = [shell, shown = std::move(shown)](int i, int, QImage& graphic, int&, int&) {
            if (std::size_t(i) >= shown.size())
                return false;
            graphic = ShellPicture(*shell, shown[std::size_t(i)]);
            return !graphic.isNull();
        };
    }
    SetStatusText(glimt::MsgI("msgObject", "%i1 objects", n));
}

namespace {

// A GIF and the frames played from it for the tiles, which hold on to it.
struct GifTiles {
    std::shared_ptr<const glimt::GifPicture> Gif;
    glimt::GifFrameSequence Frames;
};

} // namespace

void TThumbail::LoadGifFrames(std::shared_ptr<const glimt::GifPicture> gif, bool overImpose)
{
    if (Busy || !gif)
        return;
    const QString progress = glimt::Msg("msgReadObject", "Reading object %i1 from %i2");
    const int frames = int(gif->Frames.size());
    {
        LoadGuard busy(*this);
        ClearItems();
        Items.reserve(std::size_t(frames));
        const QString frameFormat = glimt::Msg("msgFrame", "Frame %i1");
        for (int i = 0; i < frames; ++i) {
            SetItemCaption(AddItem()->Index, glimt::ReplaceOnce(frameFormat, QStringLiteral("%i1"), QString::number(i + 1)));
            ShowProgress(progress, i + 1, frames);
        }
        // The frames are played onto a picture twice the tile's size (the tile smooths it
        // down), not onto the whole logical screen: a tile costs what it shows.
        const glimt::GifSampling sampling = glimt::GifSampling::Fitting(*gif, 2 * std::max(1, m_thumbnailSize - 10));
        auto tiles = std::make_shared<GifTiles>(GifTiles{gif, glimt::GifFrameSequence(*gif, overImpose, sampling)});
        m_source = [tiles](int i, int, QImage& graphic, int& width, int& height) {
            if (std::size_t(i) >= tiles->Gif->Frames.size())
                return false;
            graphic = OverWhite(tiles->Frames.Picture(i));
            width = tiles->Gif->ScreenWidth;
            height = tiles->Gif->ScreenHeight;
            return true;
        };
    }
    SetStatusText(glimt::MsgI("msgObject", "%i1 objects", frames));
}

void TThumbail::LoadFolder(const QString& folder)
{
    // Another folder replaces the one being listed; another loader is left alone.
    if (Busy && !m_listing)
        return;
    StopListing(false);
    ClearSelection();
    ClearItems();
    BeginLoad();
    // Escape stops this listing, not one from before it.
    glimt::InstallKeyStateFilter();
    glimt::KeyState().ForgetEscapeTap();
    m_listing = std::make_unique<FolderListing>();
    m_listing->Folder = folder;
    m_listing->Names = QDir(folder).entryList(QDir::Files, QDir::Name);
    m_listing->Files = std::make_shared<std::vector<ListedFile>>();
    m_source = [files = m_listing->Files](int i, int side, QImage& graphic, int& width, int& height) {
        if (std::size_t(i) >= files->size())
            return false;
        const ListedFile& file = (*files)[std::size_t(i)];
        if (file.Kind == iftIco) {
            // An icon the reader refuses leaves a blank tile with its file name.
            std::unique_ptr<TmyIcon> icon;
            if (!TmyIcoIO(false).LoadFromFile(icon, file.Path) || !icon || icon->Count() == 0)
                return false;
            graphic = OverWhite(icon->Image(0));
            return true;
        }
        graphic = glimt::ReadPictureThumbnail(file.Path, side, width, height);
        return !graphic.isNull();
    };
    SetStatusText(glimt::Msg("msgSearch", "Searching image files... Press Esc to stop"));
    m_listTimer->start();
}

void TThumbail::ListSlice()
{
    if (!m_listing)
        return;
    if (IsEscDown()) {
        StopListing(true);
        return;
    }
    FolderListing& listing = *m_listing;
    const QDir dir(listing.Folder);
    QElapsedTimer slice;
    slice.start();
    // A slice looks at files for a few milliseconds; the program's other events come between.
    while (listing.Next < listing.Names.size() && slice.elapsed() < 15) {
        const QString path = dir.filePath(listing.Names[listing.Next++]);
        TImageFileType type = iftUnknown;
        try {
            type = DetectImageFileType(path);
        } catch (const std::exception&) {
            type = iftUnknown;
        }
        if (type == iftIco || type == iftBmp || type == iftJpeg || type == iftPng || type == iftGif) {
            listing.Files->push_back({path, type});
            SetItemFileName(AddItem()->Index, path);
        }
    }
    UpdateContentHeight();
    viewport()->update();
    if (listing.Next >= listing.Names.size()) {
        StopListing(true);
        return;
    }
    SetStatusText(glimt::Msg("msgSearch", "Searching image files... Press Esc to stop"));
    m_listTimer->start();
}

void TThumbail::StopListing(bool showCount)
{
    if (!m_listing)
        return;
    m_listing.reset();
    m_listTimer->stop();
    EndLoad();
    if (showCount)
        SetStatusText(glimt::MsgI("msgObject", "%i1 objects", Count()));
    emit LoadFinished(this);
}
