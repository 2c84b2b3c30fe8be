/*
 * Lets the user pick frames of a GIF, shown as thumbnails, and opens each picked frame as a new
 * document of a target size and depth. RunFramesDialog checks the file type and decodes the file
 * under a busy cursor. It hands that decoding to the single picker through SetGif, sets FileName
 * and the target format, then runs the picker modally. Gif() reuses the stored decoding while
 * FileName matches the file it came from, and decodes again otherwise. Each showing fills the
 * tiles from it, and done() drops the tiles and the decoding.
 */
#include "editor/formFrames.h"

#include "editor/FormBuilder.h"
#include "editor/EditorHost.h"
#include "editor/Translate.h"
#include "editor/thumbnail.h"
#include "engine/GifCodec.h"
#include "engine/GifFrames.h"
#include "engine/MyImage.h"
#include "engine/PaletteLibrary.h"
#include "engine/SafeFile.h"
#include "engine/TypeCheck.h"
#include "engine/myUndo.h"
#include "engine/myimport.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimt {

TmyImagePal GifFrameImage(const GifPicture& gif, int frame, bool overimpose, int targetWidth, int targetHeight,
                          int targetDepth)
{
    // The constructor takes height before width: a 48-wide, 32-high target gives TmyImagePal(32,
    // 48, 32). The frame is placed at 32 bits, and only the finished image is brought to
    // targetDepth.
    TmyImagePal image(targetHeight, targetWidth, 32);
    PlaceGifFrame(gif, frame, overimpose, TmyPixel{}, image);
    TPaletteLibrary::ConvertImageDepth(image, targetDepth);
    // Runs last, once the size and depth are final.
    image.UpdateZoom();
    return image;
}

namespace {

// The decoded GIF of `fileName`, read no further than its frames reach; throws glimt::Error
// (or FileError) when it cannot be read.
GifPicture LoadGif(const QString& fileName)
{
    FileSource source(fileName);
    return DecodeGif(source);
}

} // namespace

TfrmFrames* FramesDialog()
{
    // QPointer becomes null when the dialog is destroyed, for example with its parent, so a new
    // picker is made instead of using a dangling pointer.
    static QPointer<TfrmFrames> dialog;
    if (!dialog) {
        IEditorHost* host = EditorHost();
        // With no editor host the picker has no parent.
        dialog = new TfrmFrames(host ? host->MainWidget() : nullptr);
    }
    return dialog;
}

bool RunFramesDialog(const QString& fileName, int targetWidth, int targetHeight, int targetDepth)
{
    // Declared outside the try so the decoding outlives the busy cursor's scope.
    GifPicture gif;
    try {
        // The file is read under the busy cursor; the picker that follows is not.
        const BusyGuard busy;
        // A file that is not a GIF, or one with no frames, returns false before the picker is
        // touched.
        if (DetectImageFileType(fileName) != iftGif)
            return false;
        gif = LoadGif(fileName);
        if (gif.Frames.empty())
            return false;
    } catch (const std::exception&) {
        return false;
    }
    TfrmFrames* dialog = FramesDialog();
    // SetGif records fileName as the decoded file, and FileName is set to the same name, so Gif()
    // at showing finds a match and does not decode again.
    dialog->SetGif(fileName, std::move(gif));
    dialog->FileName = fileName;
    dialog->TargetWidth = targetWidth;
    dialog->TargetHeight = targetHeight;
    dialog->TargetDepth = targetDepth;
    // Modal; the tiles are filled by showEvent. The result is true whatever the user chose.
    dialog->exec();
    return true;
}

} // namespace glimt

TfrmFrames::TfrmFrames(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFrames"));
    setWindowTitle(QStringLiteral("Frames"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Header.Create(this, QStringLiteral("Frames"), QStringLiteral("Select a frame to import"), 496);
    QVBoxLayout* layout = glimt::MakeDialogLayout(this, &Header, QSize(), glimt::TDialogSizing::Resizable);
    layout->setContentsMargins(0, 0, 0, 0);

    Thumbnails = new TThumbail(this);
    Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    Thumbnails->CanDrag = false;
    // Several frames may be picked; OK walks SelectedIndices in their stored order.
    Thumbnails->SelectionMode = TSelectMode::smMultiple;
    Thumbnails->SetShowCaption(false);
    Thumbnails->SetThumbnailSize(150);
    Thumbnails->setFrameShape(QFrame::NoFrame);

    cbOverimpose = new QCheckBox(QStringLiteral("Over-impose frames"), this);
    cbOverimpose->setObjectName(QStringLiteral("cbOverimpose"));
    cbOverimpose->setChecked(true);
    glimt::MakeOkCancelButtons(this, btnOK, btnCancel);
    // Drawn as the button Enter presses.
    btnOK->setDefault(true);
    layout->addWidget(Thumbnails, 1);
    QHBoxLayout* bottom = glimt::AddButtonRow(layout, {btnOK, btnCancel});
    bottom->setContentsMargins(10, 8, 10, 8);
    bottom->insertWidget(0, cbOverimpose);
    // At least 496 x 429, grown to the size hint when the contents need more.
    resize(QSize(496, 429).expandedTo(sizeHint()));

    connect(btnOK, &QPushButton::clicked, this, &TfrmFrames::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Toggling the check box rebuilds every tile with the new composition, so the tiles match what
    // OK will import.
    connect(cbOverimpose, &QCheckBox::clicked, this, &TfrmFrames::FillFrames);
    // A double-clicked tile acts as OK.
    connect(Thumbnails, &TThumbail::OnItemDblClicked, btnOK, &QPushButton::click);
    glimt::TranslateForm(this);
}

void TfrmFrames::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FillFrames();
}

const glimt::GifPicture* TfrmFrames::Gif()
{
    // Decodes when nothing is stored or when FileName has changed since. The reset comes first, so
    // a failure leaves null rather than a decoding of another file.
    if (!m_gif || m_gifFile != FileName) {
        m_gif.reset();
        try {
            if (DetectImageFileType(FileName) != iftGif)
                return nullptr;
            // LoadGif may throw; the catch below turns that into null. The decoding is shared so
            // it can be handed to the tiles.
            m_gif = std::make_shared<const glimt::GifPicture>(glimt::LoadGif(FileName));
            m_gifFile = FileName;
        } catch (const std::exception&) {
            return nullptr;
        }
    }
    return m_gif.get();
}

void TfrmFrames::SetGif(const QString& fileName, glimt::GifPicture gif)
{
    m_gif = std::make_shared<const glimt::GifPicture>(std::move(gif));
    m_gifFile = fileName;
}

void TfrmFrames::FillFrames()
{
    // Cleared first, so a file that cannot be read leaves no tiles.
    Thumbnails->ClearItems();
    if (Gif())
        Thumbnails->LoadGifFrames(m_gif, cbOverimpose->isChecked());
    // The first tile is selected, so OK has a frame to import.
    if (Thumbnails->Count() > 0)
        Thumbnails->SelectIndex(0);
}

void TfrmFrames::done(int result)
{
    QDialog::done(result);
    // Runs after the base class has closed the picker. The tiles are cleared before the decoding
    // is released.
    Thumbnails->ClearItems();
    m_gif.reset();
    m_gifFile.clear();
}

void TfrmFrames::keyPressEvent(QKeyEvent* event)
{
    // Return and keypad Enter that reach the picker click OK instead of going to QDialog's own
    // handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmFrames::btnOKClick()
{
    if (Thumbnails->SelectedIndices.empty())
        return;
    // A copy: the loop below keeps these indices whatever happens to the tile list meanwhile.
    const std::vector<int> frames = Thumbnails->SelectedIndices;
    const glimt::GifPicture* gif = Gif();
    hide();
    // Runs from a button's signal: a failure is reported here and ends the picker.
    glimt::ReportFailures([&] {
        glimt::IEditorHost* host = glimt::EditorHost();
        for (int k : frames) {
            // A missing decoding, a missing host or an index outside the frames ends the loop;
            // documents already made stay open.
            if (!gif || !host || k < 0 || k >= int(gif->Frames.size()))
                break;
            const TmyImagePal image =
                glimt::GifFrameImage(*gif, k, cbOverimpose->isChecked(), TargetWidth, TargetHeight, TargetDepth);
            // A document that cannot be created stops the remaining frames.
            if (!host->CreateDocumentFromImage(image))
                break;
        }
    });
    // Accepted even after a stop; done() then clears the tiles and the decoding.
    accept();
}
