/*
 * A two-choice dialog that asks whether to change the palette, built by its base from the names
 * and texts given and from the stored palette action option.
 */
#include "editor/formChangepal.h"

#include "editor/DialogParts.h"
#include "engine/Settings.h"

TfrmChangePal::TfrmChangePal(QWidget* parent)
    : TChoiceDialog(parent,
                    {"frmChangePal", "lblMsg", "The palette is about to be changed !", "rbChange",
                     "Change the palette (Better image quality)", "rbNotChange", "Don't change the palette",
                     "btnOK"},
                    Options().PaletteAction)
{
    // Gives the base dialog's generic choices and button this dialog's own member names.
    rbChange = rbFirst;
    rbNotChange = rbSecond;
    btnOK = OKButton;
    glimt::SetUpDialogFocus(this);
}
