// The Icon commands of the main window: new and delete image, next and previous image, and the
// new icon made from the current image.
#include "shell/formMain.h"

#include "editor/UserDialogs.h"
#include "editor/formDesk.h"
#include "editor/formImageToIco.h"
#include "editor/formNew.h"
#include "engine/language.h"

#include <QAction>

namespace {

// Opens the new-image dialog with its source group showing. Once the modal dialog closes, the next
// and previous actions are re-evaluated against whatever image count the dialog left behind.
void actnnewimageExecute(TfrmMain& main)
{
    TfrmNewImage* dialog = main.NewImageDialog();
    dialog->ShowSourceGroup(true);
    dialog->exec();
    main.UpdateImageNavActions();
}

void actndelimageExecute(TfrmMain& main)
{
    TfrmDesk* desk = main.ActiveDesk();
    if (!desk || !desk->Icon)
        return;
    TmyIcon& icon = *desk->Icon;
    // An icon keeps at least one image. With a single image the user gets a warning and nothing is
    // deleted or asked.
    if (icon.Count() < 2) {
        glimt::UserDialogs().Warning(glimt::Msg("msgDeleteLast", "Cannot delete last image!"));
        return;
    }
    if (!glimt::UserDialogs().YesNo(glimt::Msg("msgDeleteImg", "Delete the current image? (This can not be undone!)")))
        return;
    icon.DeleteImage(icon.Current);
    TmyImagePal& first = *icon.CurrentImage();
    // A stored zoom outside 1..10 is pulled into range before narrowing to a byte, so 0 shows at 1
    // and 40 shows at 10.
    desk->Zoom = std::uint8_t(std::clamp<int>(first.Zoom, 1, 10));
    desk->ShowImage(first);
    desk->Saved = false;
    desk->FillImageCombo(true);
    // The undo history belonged to the deleted image, so it is emptied, and the undo actions are
    // refreshed to match.
    desk->Undo->Clear();
    main.UpdateUndoActions();
    desk->CenterImage();
    main.DocumentShown(desk);
    main.UpdateImageNavActions();
    desk->RefreshStatus();
}

// Next (+1) and Previous (-1) image; the actions are enabled only while that image exists.
void StepImage(TfrmMain& main, int step)
{
    TfrmDesk* desk = main.ActiveDesk();
    if (!desk || !desk->Icon)
        return;
    // Any selection held by the tool engine is dropped before the current image changes. This is
    // skipped when no tool engine exists.
    if (glimt::IToolEngine* tools = glimt::ToolEngine())
        tools->DropSelection();
    TmyIcon& icon = *desk->Icon;
    const int next = icon.Current + step;
    // Steps outside the icon change nothing: from image 0, a step of -1 gives -1; with 3 images, a
    // step of +1 from image 2 gives 3.
    if (next < 0 || next >= icon.Count())
        return;
    icon.Current = next;
    desk->ShowImage(*icon.CurrentImage());
    // The history belongs to one image.
    desk->Undo->Clear();
    main.UpdateUndoActions();
    desk->FillImageCombo(true);
    desk->CenterImage();
    main.DocumentShown(desk);
    main.UpdateImageNavActions();
    desk->RefreshStatus();
}

} // namespace

// Registers the four image commands under the Icon category. The image-to-icon command goes under
// Edit and gets Ctrl+I.
void TfrmMain::CreateIconActions()
{
    const QString icon = QStringLiteral("Icon");
    AddAction("actnnewimage", tr("New Image"), icon, [this] { actnnewimageExecute(*this); });
    AddAction("actndelimage", tr("Delete Image"), icon, [this] { actndelimageExecute(*this); });
    AddAction("actnnext", tr("Next Image"), icon, [this] { StepImage(*this, 1); });
    AddAction("actnPrev", tr("Previous Image"), icon, [this] { StepImage(*this, -1); });
    QAction* a = AddAction("actnImagetoIco", tr("Create Icon From Image"), QStringLiteral("Edit"),
        [this] { ImageToIcoDialog()->exec(); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
}

// The dialog is made on first use with the main window as parent, and the same instance is reused
// on every later call.
TfrmImageToIco* TfrmMain::ImageToIcoDialog()
{
    if (!m_frmImageToIco)
        m_frmImageToIco = new TfrmImageToIco(this);
    return m_frmImageToIco;
}
