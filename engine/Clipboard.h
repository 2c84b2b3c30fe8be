#pragma once
#include "engine/myimport.h"

#include <QByteArray>
#include <QClipboard>
#include <QImage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace glimt {

class X11ClipboardReader;

// Names a question asked of a clipboard, for giving it up; never 0.
using ClipboardQuestion = std::uint64_t;

// The system clipboard as the program sees it. Reading never waits for the program that owns
// the clipboard: every question is answered later, once, from the event loop of the thread
// that asked, so an owner that hangs holds up nothing. Questions are independent: a newer one
// leaves an older one alone, and an asker that wants only the latest answer counts its
// questions itself. An asker that no longer waits for an answer gives its question up, so that
// nothing keeps waiting for the owner on its behalf. No answer comes after the object is
// destroyed.
class IClipboard {
public:
    using FormatsAnswer = std::function<void(const QStringList& formats)>;
    using DataAnswer = std::function<void(const std::optional<QByteArray>& bytes)>;

    virtual ~IClipboard() = default;
    // Asks which formats (MIME types) the clipboard offers. An owner that gives no answer in
    // time counts as offering none.
    virtual ClipboardQuestion AskFormats(FormatsAnswer answer) = 0;
    // Asks for the bytes of one offered format; no value when the owner gave none in time.
    virtual ClipboardQuestion ReadFormat(const QString& format, DataAnswer answer) = 0;
    // The question's answer is no longer wanted: it never comes. A question answered already,
    // or given up already, is left alone.
    virtual void GiveUp(ClipboardQuestion question) = 0;
    // Replaces the clipboard's content by the picture, as a plain bitmap without alpha.
    virtual void SetBitmap(const QImage& bitmap) = 0;
};

// The application's clipboard; needs a QGuiApplication. Under X11 it is read over a display
// connection and a thread of its own (X11ClipboardReader), since Qt's own reading stops the
// whole program while it waits for the owner: one reader per selection for the whole program,
// on the display Qt is on, shared by every SystemClipboard. Elsewhere Qt's clipboard is read,
// from a queued call: on Wayland the offered formats are known without asking the owner and Qt
// bounds the wait for data itself; the offscreen platform's clipboard lives in the program.
// Used on the application's thread.
class SystemClipboard : public QObject, public IClipboard {
public:
    // How long an owner may take: for the list of formats, and for each piece of data.
    static constexpr int FormatsPatienceMs = 30000;
    static constexpr int DataPatienceMs = 5000;

    // `mode`: the clipboard read, or the selection (the text last selected, where the
    // platform has one); SetBitmap always writes the clipboard.
    explicit SystemClipboard(QClipboard::Mode mode = QClipboard::Clipboard);
    // Gives up the questions still open.
    ~SystemClipboard() override;
    ClipboardQuestion AskFormats(FormatsAnswer answer) override;
    ClipboardQuestion ReadFormat(const QString& format, DataAnswer answer) override;
    void GiveUp(ClipboardQuestion question) override;
    void SetBitmap(const QImage& bitmap) override;

private:
    X11ClipboardReader* X11();
    std::weak_ptr<const bool> Alive() const { return m_alive; }
    // A new question, open until answered or given up.
    ClipboardQuestion Open();
    // Runs `deliver` on the application's thread unless `self` (whose Alive() `alive` is) is
    // gone or the question was given up by then; the question is answered with it. Safe to
    // call from any thread: `self` is touched only there, once `alive` holds.
    static void Deliver(const std::weak_ptr<const bool>& alive, SystemClipboard* self, ClipboardQuestion question,
                        std::function<void()> deliver);

    QClipboard::Mode m_mode;
    std::shared_ptr<X11ClipboardReader> m_x11;
    ClipboardQuestion m_lastQuestion = 0;
    // The questions open, with the X reader's number for each (0 where Qt's clipboard is
    // read).
    std::map<ClipboardQuestion, std::uint64_t> m_open;
    // Expires with this object: answers still on their way are then dropped.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

// The format a paste reads, among those the clipboard offers: a picture format (PNG first,
// then bitmaps, JPEG, GIF, the program's own picture, any other picture Qt can read), else a
// list of files; empty when none of them can give a picture.
QString PasteFormat(const QStringList& formats);

// The format a text box pastes, among those offered: UTF-8 text first, then Latin-1 text; empty
// when none holds text.
QString TextFormat(const QStringList& formats);

// The text in the clipboard's `bytes` of `format` (one TextFormat chose).
QString DecodeClipboardText(const QString& format, const QByteArray& bytes);

// The picture in the clipboard's `bytes` of `format` (one PasteFormat chose), with what its
// alpha means: a picture with an alpha channel keeps it unless all of it is 0 (then the fourth
// byte is padding), other pictures are opaque. A list of files gives its first local file,
// read as a picture file (regular files only: a FIFO or a device is refused without waiting).
// Throws glimt::Error when the data cannot be read as a picture or the picture is larger than
// the readers accept.
PictureBitmap DecodeClipboardPicture(const QString& format, const QByteArray& bytes);

} // namespace glimt
