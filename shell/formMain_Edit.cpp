// The Edit commands of the main window: undo and redo, the clipboard commands on the floating
// selection, Select All, the selection's size and stacking, the three switches of the tool bar,
// and the 18 tool actions with their letter keys.
#include "shell/formMain.h"

#include "editor/Artwork.h"
#include "editor/UserDialogs.h"
#include "editor/formDesk.h"
#include "editor/formTools.h"
#include "engine/Clipboard.h"
#include "engine/PaletteLibrary.h"
#include "engine/Settings.h"
#include "engine/language.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPointer>

using glimt::TMouseButton;

namespace {

// The tool actions by tool number - 1, with their key (both cases for letters).
struct TToolAction {
    const char* name;
    Qt::Key key;
};
// Entry i belongs to tool number i + 1, so "actselect" is tool 1. The two bracket keys lie outside
// A..Z, so `BothCases` gives them one sequence only.
constexpr TToolAction kToolActions[glimt::kToolCount] = {
    {"actselect", Qt::Key_S}, {"actcrop", Qt::Key_C},   {"acttext", Qt::Key_T},       {"acterase", Qt::Key_E},
    {"actfill", Qt::Key_F},   {"actspray", Qt::Key_R},  {"actbrush", Qt::Key_B},      {"actpen", Qt::Key_P},
    {"actline", Qt::Key_L},   {"actrect", Qt::Key_X},   {"actround", Qt::Key_Y},      {"actell", Qt::Key_Z},
    {"actpick", Qt::Key_I},   {"actzoom", Qt::Key_M},   {"actopac", Qt::Key_O},       {"actgrad", Qt::Key_G},
    {"actbright", Qt::Key_BracketLeft},                 {"actblur", Qt::Key_BracketRight},
};

// A key in either case: the plain key, and with Shift for letters.
QList<QKeySequence> BothCases(Qt::Key key)
{
    // Qt::Key_S yields "S" and "Shift+S". Qt::Key_BracketLeft yields only "[", because it is not a
    // letter.
    QList<QKeySequence> keys{QKeySequence(key)};
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        keys.append(QKeySequence(Qt::SHIFT | key));
    return keys;
}

// The floating selection when it belongs to the active document, else null.
tmyselection* ActiveSelection(TfrmMain& main)
{
    TfrmTools* tools = main.Tools();
    tmyselection* s = tools ? tools->Selection() : nullptr;
    // Null in each of these cases: no tool window, nothing lifted, no active document (slot 0), or
    // a selection lifted from another document. The clipboard commands and nudging then do
    // nothing.
    if (!s || s->IsEmpty() || main.ActiveSlot() == 0 || s->DocumentSlot != main.ActiveSlot())
        return nullptr;
    return s;
}

// Undo when redo is false, Redo when true; both act on the current image of the active desk and
// its undo history.
void actnUndoExecute(TfrmMain& main, bool redo)
{
    TfrmDesk* desk = main.ActiveDesk();
    TmyImagePal* image = desk ? desk->CurrentImage() : nullptr;
    if (!image)
        return;
    // False means there was nothing to undo or redo, so the document keeps its saved state and
    // nothing is refreshed.
    const bool changed = redo ? glimt::RedoCommand(*desk->Undo, *image) : glimt::UndoCommand(*desk->Undo, *image);
    if (!changed)
        return;
    // The document counts as changed again even when undo returns it to its saved image. The
    // actions, the shown image and the clipboard actions are then refreshed in that order.
    desk->Saved = false;
    main.UpdateUndoActions();
    main.ShowReplacedImage(desk);
    main.UpdateClipboardActions();
    desk->CenterImage();
}

// Cut when keep is false, Copy when true; only a selection that belongs to the active document is
// used.
void actnCutExecute(TfrmMain& main, bool keep)
{
    TfrmTools* tools = main.Tools();
    tmyselection* s = ActiveSelection(main);
    if (!s)
        return;
    // The image is copied before a Cut clears the rectangle, so the clipboard always gets the
    // lifted pixels.
    tools->ClipManager().CopyImage(s->Image);
    if (keep) {
        // Copy leaves the selection floating and ties it to the active document.
        s->DocumentSlot = std::uint8_t(main.ActiveSlot());
    } else {
        s->ClearRect();
        main.ActiveDesk()->HideSelectionHandles();
    }
    main.UpdateClipboardActions();
}

// Clears the tool window's selection rectangle without checking which document it was lifted from.
void actnDelExecute(TfrmMain& main)
{
    TfrmTools* tools = main.Tools();
    TfrmDesk* desk = main.ActiveDesk();
    if (!tools || !desk)
        return;
    tools->Selection()->ClearRect();
    desk->HideSelectionHandles();
    main.DocumentShown(desk);
    main.UpdateClipboardActions();
}

void actSelectAllExecute(TfrmMain& main)
{
    TfrmTools* tools = main.Tools();
    TfrmDesk* desk = main.ActiveDesk();
    if (!tools || !desk || !desk->CurrentImage())
        return;
    // The old selection is merged into its image first, so Select All never stacks a second
    // floating selection.
    tools->DropSelection();
    tools->PressToolButton(glimt::toolSelection);
    // A drag over the whole canvas through its own handlers: the Selection tool lifts it all.
    glimt::TDeskCanvas* canvas = desk->Image1;
    const int w = canvas->width();
    const int h = canvas->height();
    // The drag runs from the canvas origin to its far corner (w, h), so the lifted rectangle
    // covers the whole canvas.
    desk->Image1MouseDown(canvas, TMouseButton::Left, glimt::ssLeft, 0, 0);
    desk->Image1MouseMove(canvas, glimt::ssLeft, w, h);
    desk->Image1MouseMove(canvas, glimt::ssLeft, w, h);
    desk->Image1MouseUp(canvas, TMouseButton::Left, glimt::ssLeft, w, h);
}

// Fit To Screen (the image's size, at the canvas's top-left corner) and Original Size (the
// size as first lifted).
void ResizeSelectionExecute(TfrmMain& main, bool fit)
{
    TfrmTools* tools = main.Tools();
    TfrmDesk* desk = main.ActiveDesk();
    const TmyImagePal* image = desk ? desk->CurrentImage() : nullptr;
    // Works only while the selection layer is shown on the active desk.
    if (!tools || !image || desk->ImgSel->isHidden())
        return;
    const tmyselection& s = *tools->Selection();
    // Fit To Screen also moves the layer to the canvas's top-left corner; Original Size keeps the
    // layer where it is.
    if (fit)
        desk->ImgSel->move(desk->Image1->pos());
    // For a 64x48 image, fit sizes the selection to 64x48. Otherwise it takes the selection's own
    // stored width and height.
    desk->ResizeSelection(fit ? image->Width() : s.GetWidth(), fit ? image->Height() : s.GetHeight());
    desk->PlaceHandles();
}

void StackSelectionExecute(TfrmMain& main, bool inFront)
{
    if (TfrmTools* tools = main.Tools()) {
        // `InFront` decides whether the selection is drawn above or below the image; the layer is
        // then redrawn to show the new order.
        tools->Selection()->InFront = inFront;
        tools->ShowSelectionLayer(true);
    }
}

void actDropSelectionExecute(TfrmMain& main)
{
    TfrmTools* tools = main.Tools();
    // Dropping merges the floating selection into its image; with nothing lifted there is nothing
    // to drop or refresh.
    if (tools && !tools->Selection()->IsEmpty()) {
        tools->DropSelection();
        main.UpdateClipboardActions();
    }
}

} // namespace

void TfrmMain::CreateEditActions()
{
    const QString edit = QStringLiteral("Edit");
    QAction* a = AddAction("actnUndo", tr("Undo"), edit, [this] { actnUndoExecute(*this, false); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    a->setIcon(QIcon::fromTheme(QStringLiteral("edit-undo"), glimt::ButtonGlyph("undo")));
    a = AddAction("actnRedo", tr("Redo"), edit, [this] { actnUndoExecute(*this, true); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
    a->setIcon(QIcon::fromTheme(QStringLiteral("edit-redo"), glimt::ButtonGlyph("redo")));
    a = AddAction("actnCut", tr("Cut"), edit, [this] { actnCutExecute(*this, false); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    a->setIcon(QIcon::fromTheme(QStringLiteral("edit-cut"), glimt::ButtonGlyph("cut")));
    a = AddAction("actnCopy", tr("Copy"), edit, [this] { actnCutExecute(*this, true); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    a->setIcon(QIcon::fromTheme(QStringLiteral("edit-copy"), glimt::ButtonGlyph("copy")));
    a = AddAction("actnPaste", tr("Paste"), edit, [this] { actnPasteExecute(); });
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    a->setIcon(QIcon::fromTheme(QStringLiteral("edit-paste"), glimt::ButtonGlyph("paste")));
    a = AddAction("actnDel", tr("Delete"), edit, [this] { actnDelExecute(*this); });
    a->setShortcut(QKeySequence(Qt::Key_Delete));
    a = AddAction("actSelectAll", tr("Select All"), edit, [this] { actSelectAllExecute(*this); });
    // Select All answers to both Ctrl+A and Ctrl+Alt+A.
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A)});
    a = AddAction("actFitToScreen", tr("Fit To Screen"), edit, [this] { ResizeSelectionExecute(*this, true); });
    a->setShortcut(QKeySequence(Qt::Key_Insert));
    a = AddAction("actOriginalSize", tr("Original Size"), edit, [this] { ResizeSelectionExecute(*this, false); });
    a->setShortcut(QKeySequence(Qt::Key_Backspace));
    a = AddAction("actBringToFront", tr("Bring To Front"), edit, [this] { StackSelectionExecute(*this, true); });
    a->setShortcut(QKeySequence(Qt::Key_Home));
    a = AddAction("actSendToBack", tr("Send To Back"), edit, [this] { StackSelectionExecute(*this, false); });
    a->setShortcut(QKeySequence(Qt::Key_End));
    // Drop Selection has no category and no shortcut.
    AddAction("actDropSelection", tr("Drop Selection"), QString(), [this] { actDropSelectionExecute(*this); });

    // The switches of the tool bar; each flips a setting that is saved with the others.
    struct Switch {
        const char* name;
        const char* caption;
        const char* hint;
        Qt::Key key;
        // A pointer to a member of TOptions lets one lambda serve each switch; `Options().*field`
        // reads or flips that flag.
        bool TOptions::* field;
        // Only Transparent Selection changes how the lifted pixels look, so only it redraws the
        // selection layer.
        bool redrawSelection;
        const char* glyph;
    };
    const Switch switches[] = {
        {"actFilterOnAlpha", QT_TR_NOOP("Use Filter On Alpha"), QT_TR_NOOP("Use filter on alpha chanel (A)"), Qt::Key_A,
         &TOptions::FilterOnAlpha, false, "filteronalpha"},
        {"actSmooth", QT_TR_NOOP("Smooth Edges"), QT_TR_NOOP("Smooth Edges (/)"), Qt::Key_Slash, &TOptions::SmoothEdges,
         false, "smooth"},
        {"actTransSel", QT_TR_NOOP("Transparent Selection"), QT_TR_NOOP("Preserve the transparency of the selection (\\)"),
         Qt::Key_Backslash, &TOptions::TransparentSelection, true, "transsel"},
    };
    for (const Switch& sw : switches) {
        // Copied out of the entry so the lambda owns them; `switches` is a local array that is
        // gone once this method returns.
        auto field = sw.field;
        const bool redraw = sw.redrawSelection;
        a = AddAction(sw.name, tr(sw.caption), QString(), [this, field, redraw] {
            Options().*field = !(Options().*field);
            if (redraw) {
                if (TfrmTools* tools = Tools())
                    tools->ShowSelectionLayer(true);
            }
        });
        a->setCheckable(true);
        a->setIcon(glimt::ButtonGlyph(sw.glyph));
        a->setToolTip(tr(sw.hint));
        // The A switch gets "A" and "Shift+A"; the slash keys get a single sequence each.
        a->setShortcuts(BothCases(sw.key));
    }

    const QString toolCategory = QStringLiteral("Tools");
    for (int i = 0; i < glimt::kToolCount; ++i) {
        const auto tool = std::uint8_t(i + 1);
        // Tool actions have no caption; they live in the "Tools" category and carry only their
        // keys.
        a = AddAction(kToolActions[i].name, QString(), toolCategory, [this, tool] {
            if (TfrmTools* tools = Tools())
                tools->PressToolButton(tool);
        });
        a->setShortcuts(BothCases(kToolActions[i].key));
    }

    // The main window watches the clipboard: Paste follows what it holds.
    m_systemClipboard = std::make_unique<glimt::SystemClipboard>();
    // Asked once here, because dataChanged fires only on a later change.
    RefreshClipboardState();
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        RefreshClipboardState();
        UpdateClipboardActions();
    });
}

glimt::IClipboard& TfrmMain::Clipboard()
{
    // A clipboard set through SetClipboard takes precedence; otherwise the system clipboard made
    // in CreateEditActions is used.
    return m_clipboard ? *m_clipboard : *m_systemClipboard;
}

void TfrmMain::SetClipboard(glimt::IClipboard* clipboard)
{
    // The questions were put to the clipboard being replaced, which may be gone already.
    m_formatsAsked = 0;
    // A pending paste read is forgotten as well. Its answer, if it still arrives, is dropped by
    // the question number in actnPasteExecute.
    m_pasteAsked = 0;
    m_clipboard = clipboard;
    RefreshClipboardState();
    UpdateClipboardActions();
}

void TfrmMain::GiveUpClipboardQuestion(glimt::ClipboardQuestion& asked)
{
    // Zero means no question is pending. Any other value is withdrawn from the current clipboard
    // and then reset, so it is never given up twice.
    if (asked != 0)
        Clipboard().GiveUp(asked);
    asked = 0;
}

void TfrmMain::RefreshClipboardState()
{
    // Paste stays off from here until the clipboard answers.
    m_clipboardFormats.clear();
    m_clipboardHasPicture = false;
    GiveUpClipboardQuestion(m_formatsAsked);
    // Each refresh gets a new number. If refreshes 1 and 2 are both pending and 1 answers late,
    // the check against `m_formatsQuestion` (now 2) drops it.
    const std::uint64_t question = ++m_formatsQuestion;
    // The QPointer turns null if the window is destroyed before the clipboard answers, and the
    // callback then does nothing.
    QPointer<TfrmMain> self(this);
    m_formatsAsked = Clipboard().AskFormats([self, question](const QStringList& formats) {
        if (!self || question != self->m_formatsQuestion)
            return;
        self->m_formatsAsked = 0;
        self->m_clipboardFormats = formats;
        // Pasting is offered only when PasteFormat finds a format it can read among those offered.
        self->m_clipboardHasPicture = !glimt::PasteFormat(formats).isEmpty();
        self->UpdateClipboardActions();
    });
}

void TfrmMain::actnPasteExecute()
{
    TfrmTools* tools = Tools();
    TfrmDesk* desk = ActiveDesk();
    if (!tools || !desk || !desk->CurrentImage())
        return;
    // Works from the formats last reported. If none can be pasted, the actions are refreshed so
    // Paste shows as unavailable.
    const QString format = glimt::PasteFormat(m_clipboardFormats);
    if (format.isEmpty()) {
        UpdateClipboardActions();
        return;
    }
    GiveUpClipboardQuestion(m_pasteAsked);
    const std::uint64_t question = ++m_pasteQuestion;
    QPointer<TfrmMain> self(this);
    // The desk is tracked separately; if it closes before the bytes arrive, PasteArrived gets null
    // and stops.
    QPointer<TfrmDesk> target(desk);
    m_pasteAsked = Clipboard().ReadFormat(format, [self, question, target, format](const std::optional<QByteArray>& bytes) {
        if (!self || question != self->m_pasteQuestion)
            return;
        self->m_pasteAsked = 0;
        // The answer is handled inside RunCommand rather than directly in the clipboard callback.
        self->RunCommand(nullptr, [&] { self->PasteArrived(target, format, bytes); });
    });
}

void TfrmMain::PasteArrived(TfrmDesk* desk, const QString& format, const std::optional<QByteArray>& bytes)
{
    TfrmTools* tools = Tools();
    // The paste is abandoned if its document is no longer active, is mid-stroke, or has no image.
    if (!tools || !desk || desk != ActiveDesk() || desk->InStroke || !desk->CurrentImage())
        return;
    // Missing bytes (nullopt) and a failed decode both leave `picture` empty and lead to the same
    // warning.
    std::optional<glimt::PictureBitmap> picture;
    if (bytes) {
        // Whatever kept the picture from being read (damaged data, a file that is no picture,
        // one too large to hold), the user hears the same: it could not be read.
        try {
            picture = glimt::DecodeClipboardPicture(format, *bytes);
        } catch (const std::exception&) {
        }
    }
    if (!picture) {
        glimt::UserDialogs().Warning(glimt::Msg("msgClipboardUnreadable", "The picture on the clipboard could not be read!"));
        return;
    }
    // The floating selection goes into its image before the picture takes its place.
    tools->DropSelection();
    const TmyImagePal& image = *desk->CurrentImage();
    tmyselection& s = *tools->Selection();
    tools->ClipManager().PasteImage(*picture, s.Image, s.OriginalImage, image.Height(), image.Width());
    // The pasted picture is converted to 32 bits. `OriginalImage` is set after that, so Original
    // Size restores the converted picture.
    TPaletteLibrary::ConvertImageDepth(s.Image, 32);
    s.OriginalImage = s.Image;
    tools->PressToolButton(glimt::toolSelection);
    s.SetBounds(0, 0, s.Image.Width(), s.Image.Height());
    s.DocumentSlot = std::uint8_t(ActiveSlot());
    s.InFront = true;
    desk->ImgSel->move(desk->Image1->pos());
    desk->ShowSelectionHandles();
    // Unlike DropThumbnailOnDocument, the layer is shown with false here.
    tools->ShowSelectionLayer(false);
    UpdateClipboardActions();
    desk->RefreshStatus();
}

// Returns false when the active document has no floating selection; otherwise moves it through the
// selection's own drag handlers.
bool TfrmMain::NudgeSelection(int dx, int dy)
{
    TfrmDesk* desk = ActiveDesk();
    if (!desk || !ActiveSelection(*this))
        return false;
    // Offsets are in image pixels and are scaled by the zoom for the handlers. At zoom 4, dx = 1
    // drags by 4, one image pixel.
    const int zoom = desk->Zoom;
    desk->ImgSelMouseDown(this, TMouseButton::Left, glimt::ssLeft, 0, 0);
    desk->ImgSelMouseMove(this, 0, dx * zoom, dy * zoom);
    desk->ImgSelMouseUp(this, TMouseButton::Left, glimt::ssLeft, 0, 0);
    return true;
}

void TfrmMain::UpdateEditActions()
{
    TfrmDesk* desk = ActiveDesk();
    TfrmTools* tools = Tools();
    // The selection-related actions follow the visibility of the selection layer on the active
    // desk.
    const bool layer = desk && tools && !desk->ImgSel->isHidden();
    const bool inFront = tools && tools->Selection()->InFront;
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setEnabled(on);
    };
    enable("actSelectAll", m_activeSlot != 0);
    enable("actFitToScreen", layer);
    enable("actOriginalSize", layer);
    // While the layer is shown, exactly one of Bring To Front and Send To Back is enabled,
    // depending on `InFront`.
    enable("actBringToFront", layer && !inFront);
    enable("actSendToBack", layer && inFront);
    const TOptions& o = Options();
    // The check marks are read back from the options, so they match however the flags last
    // changed.
    Action(QStringLiteral("actFilterOnAlpha"))->setChecked(o.FilterOnAlpha);
    Action(QStringLiteral("actSmooth"))->setChecked(o.SmoothEdges);
    Action(QStringLiteral("actTransSel"))->setChecked(o.TransparentSelection);
}

void TfrmMain::DisableToolActions()
{
    for (const TToolAction& t : kToolActions)
        Action(QString::fromLatin1(t.name))->setEnabled(false);
}

void TfrmMain::EnableToolActions()
{
    // The Opacity tool's state belongs to the colour panel (32-bit images only).
    for (const TToolAction& t : kToolActions) {
        // The Opacity action is never enabled here, only disabled with the others.
        if (qstrcmp(t.name, "actopac") != 0)
            Action(QString::fromLatin1(t.name))->setEnabled(true);
    }
}
