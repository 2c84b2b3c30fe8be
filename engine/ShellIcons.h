#pragma once
#include "engine/AniCursor.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QFile;
class TmyIcoIO;
class TmyIcon;

#include <memory>
#include <vector>

namespace glimt {

class TExeIconFile;
class ByteSource;

// How ReadWholeIcon ended: the icon was read into a document; it was refused (the reader said
// why); or it cannot be copied whole, and the caller falls back to its picture.
enum class TWholeIconRead { Read, Refused, NotWhole };

// A picture of an icon drawn at 32x32, and what of the icon it shows.
struct TShellPicture {
    // ARGB32 with straight alpha; null when none of the icon's images could be drawn.
    QImage Picture;
    // The images the icon holds: the entries of its group or of its directory.
    int Images = 0;
    // The size of the image drawn, before it was scaled to 32x32.
    QSize Source;
};

// What the desktop shell offers for any file that holds icons: how many it holds and a
// 32x32 picture of each. Executables and libraries (PE32, PE32+, NE) hold one icon per icon
// group, in the module's order; icon and cursor files hold one; animated cursors hold one per
// frame of their "fram" list.

// The number of icons of the file; 0 for a file that holds none or cannot be read.
int ShellIconCount(const QString& fileName);

// The image the shell draws for icon number `index` of the file, as an icon file of that one
// image: of the icon's images, the one nearest to 32x32 (a larger one before a smaller one at
// the same distance), then the deepest. Images whose data is missing or cut short are passed
// over, so an icon group that cannot be extracted whole may still give a picture. False when
// there is no such icon or none of its images is usable.
bool ShellIconImageFile(const QString& fileName, int index, QByteArray& ico);

// Icon number `index` drawn at 32x32 (ARGB32, straight alpha); a null image when there is no
// such icon or it cannot be decoded.
QImage ShellIcon32(const QString& fileName, int index);

// The same for one file read and parsed once, for callers that go through many icons of it
// (the thumbnail view lists every group of a library).
class TShellIcons {
public:
    // False when the file cannot be read; a file that holds no icons loads with Count() 0.
    bool Load(const QString& fileName);
    void LoadBytes(const QByteArray& bytes);

    int Count() const;
    bool ImageFile(int index, QByteArray& ico) const;
    QImage Icon32(int index) const;
    // ImageFile with the number of images the icon holds.
    bool ImageFile(int index, QByteArray& ico, int& images) const;
    // Icon32 with what the picture shows of the icon.
    TShellPicture Picture32(int index) const;
    // Icon number `index` whole, as an icon or cursor file holding all its images as stored:
    // an executable's icon group copied byte for byte (found as the extract road finds it,
    // by its index as decimal text), an animated cursor's frame, or the icon or cursor file
    // itself. False when there is no such icon or it cannot be copied whole (a frame cut short).
    bool WholeIcon(int index, QByteArray& ico) const;
    // Icon number `index` whole, read into a new document by `reader`, whose messages name
    // `fileName`: an executable's icon group as WholeIcon copies it, or an animated cursor's frame
    // (or the icon or cursor file) read where it lies in the file, so that a frame costs what
    // its images cost whatever its chunk claims. A frame whose chunk runs past the end of the
    // file, or that is not an icon or cursor file, is refused with a message that says so.
    TWholeIconRead ReadWholeIcon(int index, TmyIcoIO& reader, std::unique_ptr<TmyIcon>& icon,
                                 const QString& fileName) const;
    // The module's icon groups when the file is an executable or library, else null.
    const TExeIconFile* Module() const { return m_module.get(); }

private:
    // A large file is mapped rather than read: listing a library touches only its resource
    // tables and the few images drawn. Declared first, so that it outlives the bytes over it.
    std::shared_ptr<QFile> m_mapped;
    std::shared_ptr<const TExeIconFile> m_module;
    // Icon or cursor files: the file itself as one frame, or an animated cursor's frames, each
    // read from the source where it lies.
    std::shared_ptr<ByteSource> m_source;
    std::vector<AniFrame> m_frames;
};

} // namespace glimt
