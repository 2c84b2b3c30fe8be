// Pictures in and out: Import Image, the picture road of the open road, Export Image, the
// extract dialog's road, Capture and Batch Process.
#include "shell/formMain.h"

#include "editor/UserDialogs.h"
#include "editor/formDesk.h"
#include "editor/formNew.h"
#include "engine/Errors.h"
#include "engine/PaletteLibrary.h"
#include "engine/TypeCheck.h"
#include "engine/language.h"
#include "engine/myUndo.h"
#include "engine/myimport.h"
#include "shell/PictureExport.h"
#include "shell/formBatch.h"
#include "shell/formCapture.h"
#include "shell/formExtract.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

using glimt::Msg;

QString OpenImageFilter()
{
    return Msg("msgBmp", "Bitmap") + QStringLiteral(" (*.bmp);;") + Msg("msgJpg", "Jpg Image")
           + QStringLiteral(" (*.jpg *.jpeg);;") + Msg("msgPng", "Portable Network Graphic") + QStringLiteral(" (*.png);;")
           + Msg("msgGif", "Graphics Interchange Format") + QStringLiteral(" (*.gif);;") + Msg("msgCur", "Windows Cursor")
           + QStringLiteral(" (*.cur);;") + Msg("msgAllFormats", "All Formats")
           + QStringLiteral(" (*.bmp *.jpg *.jpeg *.png *.gif *.cur)");
}

QString SaveImageFilter()
{
    return Msg("msgBmp", "Bitmap") + QStringLiteral(" (*.bmp);;") + Msg("msgJpg", "Jpg Image") + QStringLiteral(" (*.jpg);;")
           + Msg("msgPng", "Portable Network Graphic") + QStringLiteral(" (*.png);;")
           + Msg("msgGif", "Graphics Interchange Format") + QStringLiteral(" (*.gif)");
}

QString ExtractIconFilter()
{
    return Msg("msgExe", "Executable") + QStringLiteral(" (*.exe);;") + Msg("msgDll", "Dynamic Link Library")
           + QStringLiteral(" (*.dll);;") + Msg("msgOcx", "OCX Files") + QStringLiteral(" (*.ocx);;")
           + Msg("msgIcl", "Icon Library") + QStringLiteral(" (*.icl);;") + Msg("msgAll", "All Files") + QStringLiteral(" (*)");
}

// The files chosen in an open dialog; empty when it was cancelled.
QStringList AskFiles(const QString& title, const QString& filter, int filterIndex, bool multiple,
                     bool picturePreview = false)
{
    glimt::TFileRequest request;
    request.title = title;
    request.filter = filter;
    request.filterIndex = filterIndex;
    request.picturePreview = picturePreview;
    QStringList files;
    if (!glimt::UserDialogs().OpenFileNames(request, multiple, files))
        files.clear();
    return files;
}

// Reads a BMP, JPEG or PNG file of `type` into `work` at its size and converts it to `depth`,
// all under the busy cursor. "" when it is read, else the message saying what went wrong: the
// kind's own words, then the file's name and what is wrong with it.
QString ReadPicture(TImageFileType type, const QString& path, TmyImagePal& work, int depth)
{
    glimt::BusyGuard busy;
    // The reading holds the window: what it had to do first (among it, painting where the
    // new-image dialog stood) is done now, so that no dialog is left standing over a window
    // that does not answer.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    bool (*import)(const QString&, TmyImagePal&, int, int, bool, QString*) = nullptr;
    QString invalid;
    switch (type) {
    case iftBmp:
        import = TmyImport::ImportBmp;
        invalid = Msg("msgNotBMP", "Invalid bmp file!");
        break;
    case iftJpeg:
        import = TmyImport::ImportJpeg;
        invalid = Msg("msgNotJPG", "Invalid jpg file!");
        break;
    case iftPng:
        import = TmyImport::ImportPng;
        invalid = Msg("msgNotPNG", "Invalid png file!");
        break;
    default:
        return Msg("msgUnknown", "Unknown file type!");
    }
    QString why;
    if (!import(path, work, work.Height(), work.Width(), false, &why))
        return glimt::PictureFailureText(invalid, path, why);
    // A reader's own busy cursor has ended with it: the conversion shows it again.
    const glimt::BusyGuard converting;
    TPaletteLibrary::ConvertImageDepth(work, depth);
    return {};
}

} // namespace

void TfrmMain::CreateImportActions()
{
    const QString file = QStringLiteral("File");
    QAction* a = AddAction("actnImportBMP", tr("Import Image..."), file, [this] { actnImportBMPExecute(); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    a = AddAction("actnExtract", tr("Extract..."), file, [this] { actnExtractExecute(); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    a = AddAction("actexport", tr("Export Image..."), file, [this] { actexportExecute(); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    AddAction("actnCapture", tr("Capture..."), file, [this] { actnCaptureExecute(); });
    AddAction("actBatch", tr("Batch Process..."), file, [this] { actBatchExecute(); });
}

// ---------------------------------------------------------------------------------------------
// Document windows filled from outside

void TfrmMain::ShowLoadedDocument(TfrmDesk* desk)
{
    SubWindowOf(desk)->show();
    desk->Icon->Current = 0;
    desk->FillImageCombo(true);
    TmyImagePal* image = desk->CurrentImage();
    desk->Zoom = std::uint8_t(std::clamp(image->Zoom, 1, 10));
    desk->ShowImage(*image);
    DocumentShown(desk);
    desk->CenterImage();
    UpdateUndoActions();
    UpdateImageNavActions();
}

void TfrmMain::DiscardDocumentWindow(TfrmDesk* desk)
{
    QMdiSubWindow* sub = SubWindowOf(desk);
    desk->Saved = true;
    desk->Closing = true;
    // The window leaves the work area before the list activates its last slot: taken out
    // afterwards, the work area would activate a window of its own choice, the first one
    // while the main window is inactive (after the Open dialog, or a drop from another
    // program).
    if (sub)
        m_panel1->removeSubWindow(sub);
    ReleaseDocumentWindow(desk->Tag);
    delete sub;
}

void TfrmMain::ReturnToDocument(TfrmDesk* desk)
{
    if (!desk || desk->Closing || desk->Tag < 1 || desk->Tag > m_deskCount || Desks[std::size_t(desk->Tag)] != desk)
        return;
    if (QMdiSubWindow* sub = SubWindowOf(desk))
        m_panel1->setActiveSubWindow(sub);
    desk->ActivateDocument();
    BuildWindowMenu();
}

// ---------------------------------------------------------------------------------------------
// Pictures

bool TfrmMain::ImportImageFile(const QString& Path)
{
    const QPointer<TfrmDesk> before = ActiveDesk();
    if (!CreateDocumentWindow(QStringLiteral("Untitled")))
        return false;
    TfrmDesk* desk = ActiveDesk();
    // Cancel closes the new window; the open road still goes on with the next file.
    if (!AskFirstImage(desk)) {
        ReturnToDocument(before);
        return true;
    }
    TmyImagePal* current = desk->CurrentImage();
    const int depth = current->BitDepth;
    TmyImagePal work(current->Height(), current->Width(), 32);

    QString failure;
    try {
        const TImageFileType type = DetectImageFileType(Path);
        if (type == iftGif) {
            // The frame picker makes a document per chosen frame; the window made for the
            // format question never shows and gives its cascade place back. Its number stays
            // used: the untitled numbers of a run never repeat.
            DiscardDocumentWindow(desk);
            CascadeIndex = CascadeIndex == 0 ? 10 : std::uint8_t(CascadeIndex - 1);
            QString why;
            if (TmyImport::ImportGifFrames(Path, work, depth, &why) == 2)
                glimt::UserDialogs().Warning(glimt::PictureFailureText(Msg("msgNotGIF", "Invalid gif file!"), Path, why));
            return true;
        }
        failure = ReadPicture(type, Path, work, depth);
    } catch (const glimt::Error& e) {
        failure = e.Text();
    } catch (...) {
        DiscardDocumentWindow(desk);
        throw;
    }
    if (!failure.isEmpty()) {
        DiscardDocumentWindow(desk);
        ReturnToDocument(before);
        glimt::UserDialogs().Warning(failure);
        return true;
    }
    SubWindowOf(desk)->show();
    desk->Saved = false;
    current->Assign(work);
    desk->FillImageCombo(true);
    desk->ShowImage(*current);
    DocumentShown(desk);
    return true;
}

void TfrmMain::actnImportBMPExecute()
{
    OpenFileList(AskFiles(tr("Import Image"), OpenImageFilter(), 5, true, true));
}

void TfrmMain::actexportExecute()
{
    TfrmDesk* desk = ActiveDesk();
    const TmyImagePal* image = desk ? desk->CurrentImage() : nullptr;
    if (!image) {
        glimt::UserDialogs().Warning(Msg("msgNotSelected", "No image is selected!"));
        return;
    }
    QAction* action = Action(QStringLiteral("actexport"));
    glimt::TFileRequest request;
    request.title = tr("Export Image");
    request.filter = SaveImageFilter();
    // The dialog offers the format chosen last.
    request.filterIndex = action->property("filterIndex").toInt();
    QString path;
    if (!glimt::UserDialogs().SaveFileName(request, path))
        return;
    action->setProperty("filterIndex", request.filterIndex);
    if (QFileInfo(path).suffix().isEmpty())
        path += glimt::ExportFilterExtension(request.filterIndex);
    path = QFileInfo(path).absoluteFilePath();
    if (QFileInfo::exists(path)
        && !glimt::UserDialogs().YesNo(glimt::MsgS("msgAlredyExists", "%s1 already exists! Overwrite?", QFileInfo(path).fileName())))
        return;
    if (!glimt::ExportPicture(path, *image))
        glimt::UserDialogs().Warning(Msg("msgInvalidType", "Invalid file type!"));
}

// ---------------------------------------------------------------------------------------------
// Executables and libraries

TfrmExtract* TfrmMain::ExtractDialog()
{
    if (!m_frmExtract)
        m_frmExtract = new TfrmExtract(this);
    return m_frmExtract;
}

bool TfrmMain::OpenInExtractor(const QString& Path)
{
    TfrmExtract* dialog = ExtractDialog();
    dialog->FileName = Path;
    dialog->exec();
    return true;
}

void TfrmMain::actnExtractExecute()
{
    const QStringList files = AskFiles(tr("Open"), ExtractIconFilter(), 4, false);
    if (!files.isEmpty())
        OpenDocumentFile(files.front());
}

// ---------------------------------------------------------------------------------------------
// Capture

void TfrmMain::actnCaptureExecute()
{
    // A capture given up returns to the document the user was on (closing the new window
    // would leave the work area to activate a window of its own choice).
    const QPointer<TfrmDesk> before = ActiveDesk();
    if (!CreateDocumentWindow(QStringLiteral("Untitled")))
        return;
    TfrmDesk* desk = ActiveDesk();
    if (!AskFirstImage(desk)) {
        ReturnToDocument(before);
        return;
    }
    TmyImagePal* image = desk->CurrentImage();

    // The main window gets out of the way while the frame follows the pointer. The frame has
    // no parent: a child window of a minimized window may be hidden with it.
    const Qt::WindowStates state = windowState();
    setWindowState((state & ~Qt::WindowActive) | Qt::WindowMinimized);
    SubWindowOf(desk)->show();
    desk->Saved = false;
    QRect area;
    {
        TfrmCapture capture;
        capture.resize(image->Width(), image->Height());
        capture.exec();
        area = capture.geometry();
        capture.hide();
    }
    // The frame must be off the screen before the screen is read.
    QCoreApplication::processEvents();
    try {
        TmyImport::CaptureScreen(*image, area.top(), area.left(), area.width(), area.height());
    } catch (const glimt::Error& e) {
        // A screen that gives no picture makes no document of black pixels.
        setWindowState(state);
        DiscardDocumentWindow(desk);
        ReturnToDocument(before);
        glimt::UserDialogs().Error(e.Text());
        return;
    }
    TPaletteLibrary::ConvertImageDepth(*image, image->BitDepth);
    setWindowState(state);
    desk->FillImageCombo(true);
    desk->ShowImage(*image);
    DocumentShown(desk);
}

// ---------------------------------------------------------------------------------------------
// Batch

TfrmBatch* TfrmMain::BatchDialog()
{
    if (!m_frmBatch)
        m_frmBatch = new TfrmBatch(this);
    return m_frmBatch;
}

void TfrmMain::actBatchExecute()
{
    BatchDialog()->exec();
}
