/*
 * Asks whether a picture that is too big should be resized or cropped, using the shared two-choice
 * dialog with the clipboard-action setting.
 */
#include "editor/formimagebig.h"

#include "editor/DialogParts.h"
#include "engine/Settings.h"

TfrmImageBig::TfrmImageBig(QWidget* parent)
    : TChoiceDialog(parent,
                    {"frmImageBig", "lblMsg", "The image is too big!", "rbResize", "Resize", "rbCrop", "Crop",
                     "Button1"},
                    Options().ClipboardAction)
{
    rbResize = rbFirst;
    rbCrop = rbSecond;
    Button1 = OKButton;
    glimt::SetUpDialogFocus(this);
}
