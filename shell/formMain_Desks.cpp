// The document list of the main window: slots, creation and release of document windows,
// the enabled states that depend on the active document, the Window menu and the arrangement
// commands.
#include "shell/formMain.h"

#include "editor/UserDialogs.h"
#include "editor/formDesk.h"
#include "editor/formPreview.h"
#include "editor/framePreview.h"
#include "editor/formTools.h"
#include "engine/Settings.h"
#include "engine/language.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <cmath>

namespace {

// Every action that needs an open document, disabled while none is open.
const QStringList& DocumentActionNames()
{
    // The list is built by this lambda on the first call only, and every later call returns the
    // same list. It holds the move actions, the effect actions for tags 1 to 40 from
    // EffectActionName, and the image, edit, file and window commands.
    static const QStringList names = [] {
        QStringList list = {QStringLiteral("actLast"), QStringLiteral("actnLeft"), QStringLiteral("actnRight"),
                            QStringLiteral("actnUp"), QStringLiteral("actnDown")};
        for (int tag = 1; tag <= 40; ++tag)
            list.append(TfrmMain::EffectActionName(tag));
        list += {QStringLiteral("actn32bit"),     QStringLiteral("actn24bit"),     QStringLiteral("actn8bit"),
                 QStringLiteral("actn4bit"),      QStringLiteral("actn1bit"),      QStringLiteral("actnUndo"),
                 QStringLiteral("actnRedo"),      QStringLiteral("actnCut"),       QStringLiteral("actnCopy"),
                 QStringLiteral("actnPaste"),     QStringLiteral("actnImagetoIco"), QStringLiteral("actnDel"),
                 QStringLiteral("actCustom"),     QStringLiteral("actnSave"),      QStringLiteral("actnSaveAs"),
                 QStringLiteral("actnBrightness"), QStringLiteral("actClose"),     QStringLiteral("actCloseAll"),
                 QStringLiteral("actexport"),     QStringLiteral("actShadow"),     QStringLiteral("actOpacity"),
                 QStringLiteral("ActnHue"),       QStringLiteral("actAdvancedShadow"), QStringLiteral("actFadeout"),
                 QStringLiteral("actnColor"),     QStringLiteral("actnDim"),       QStringLiteral("actnnewimage"),
                 QStringLiteral("actTile"),       QStringLiteral("actTileHoriz"),  QStringLiteral("actTileVert"),
                 QStringLiteral("actCascade"),    QStringLiteral("actndelimage"),  QStringLiteral("actnnext"),
                 QStringLiteral("actnPrev"),      QStringLiteral("actnFlipHoriz"), QStringLiteral("actnFlipVert"),
                 QStringLiteral("actnRotateLeft"), QStringLiteral("actnRotateRight"), QStringLiteral("actnRotate"),
                 QStringLiteral("actRotateFree"), QStringLiteral("actnProp")};
        return list;
    }();
    return names;
}

// The document window's own keys give way to the commands': its system menu's Close holds
// Ctrl+F4 and Ctrl+W, which are File > Close and Image > Shadow, and a key claimed twice runs
// neither. Keys no command holds stay with the window.
void GiveWayToCommands(QMdiSubWindow& sub, const QList<QAction*>& commands)
{
    // A sub-window without a system menu has no keys of its own to give up.
    QMenu* menu = sub.systemMenu();
    if (!menu)
        return;
    // Gathers every shortcut held by the commands passed in, which are the main window's actions
    // at the caller.
    QList<QKeySequence> taken;
    for (const QAction* command : commands)
        taken += command->shortcuts();
    for (QAction* own : menu->actions()) {
        QList<QKeySequence> keys = own->shortcuts();
        // removeIf returns how many keys it dropped, so only a menu action that lost a key gets
        // new shortcuts, and the others are left untouched.
        if (keys.removeIf([&](const QKeySequence& key) { return taken.contains(key); }) > 0)
            own->setShortcuts(keys);
    }
}

// Round with halves to the even neighbour.
int RoundEven(double v)
{
    // std::nearbyint follows the current rounding mode, which is round-to-nearest-even by default:
    // 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(v));
}

} // namespace

TfrmDesk* TfrmMain::ActiveDesk()
{
    // An active slot of 0 means no document, and Desk then returns null.
    return Desk(m_activeSlot);
}

TfrmDesk* TfrmMain::Desk(int slot)
{
    // Desks is used from index 1; slot 0, a negative slot or one past the open count gives null.
    return (slot >= 1 && slot <= m_deskCount) ? Desks[std::size_t(slot)] : nullptr;
}

void TfrmMain::SetActiveSlot(int slot)
{
    // Accepts 0, meaning no active document, up to the open count; an out-of-range slot leaves the
    // active slot as it was.
    if (slot >= 0 && slot <= m_deskCount)
        m_activeSlot = slot;
}

QMdiSubWindow* TfrmMain::SubWindowOf(TfrmDesk* desk) const
{
    // A desk's parent is its QMdiSubWindow once addSubWindow has wrapped it; otherwise the cast
    // gives null.
    return desk ? qobject_cast<QMdiSubWindow*>(desk->parentWidget()) : nullptr;
}

void TfrmMain::Panel1SubWindowActivated(QMdiSubWindow* sub)
{
    auto* desk = sub ? qobject_cast<TfrmDesk*>(sub->widget()) : nullptr;
    // Skips a desk that is closing or whose Tag lies outside the live slots, so activating a
    // window that is going away does not make it the active document.
    if (desk && !desk->Closing && desk->Tag >= 1 && desk->Tag <= m_deskCount)
        desk->ActivateDocument();
}

bool TfrmMain::CreateDocumentWindow(const QString& Caption)
{
    bool created = false;
    // At MaxDesks nothing is created and false is returned, but the tool cursor below is still
    // reapplied.
    if (m_deskCount >= MaxDesks) {
        glimt::UserDialogs().Warning(glimt::Msg("msgMaxWindows", "Too many open windows!"));
    } else {
        auto* desk = new TfrmDesk();
        // Only the exact caption "Untitled" gets a number from UntitledCount, which only grows
        // here; any other caption is taken as the file path.
        if (Caption == QLatin1String("Untitled")) {
            ++UntitledCount;
            desk->SetUntitled(UntitledCount);
        } else {
            desk->SetFilePath(Caption);
        }
        // The new desk takes the next free slot and becomes the active one, and its Tag mirrors
        // that slot for the activation check and the release.
        ++m_deskCount;
        Desks[std::size_t(m_deskCount)] = desk;
        m_activeSlot = m_deskCount;
        desk->Tag = m_deskCount;
        if (desk->CoolBar1)
            desk->CoolBar1->setVisible(Options().LocalToolbarVisible);

        QMdiSubWindow* sub = m_panel1->addSubWindow(desk);
        // Closing the sub-window deletes it together with the desk it holds.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(QIcon::fromTheme(QStringLiteral("image-x-generic"), style()->standardIcon(QStyle::SP_FileIcon)));
        sub->setMinimumSize(120, 120);
        GiveWayToCommands(*sub, actions());
        // Each change of maximized state refits maximized windows to the room between the docked
        // tool windows.
        connect(sub, &QMdiSubWindow::windowStateChanged, this, [this] { FitMaximizedDesks(); });
        sub->resize(645, 580);
        // One cascade step is the window's frame and title height, less 4.
        const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
        const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
        // For example, a title of 24 and a frame of 4 give 24 + 8 - 4 = 28 pixels; std::max keeps
        // the step at least 1.
        const int step = std::max(1, title + 2 * frame - 4);
        // The cascade starts beside the tool windows docked on the left, not under them.
        sub->move(DockMngr.DockedWidthLeft() + step * CascadeIndex, step * CascadeIndex);
        // CascadeIndex runs from 0 to 10 and then wraps to 0, so every eleventh window starts
        // again at the corner.
        CascadeIndex = CascadeIndex >= 10 ? 0 : std::uint8_t(CascadeIndex + 1);

        EnableDocumentActions();
        BuildWindowMenu();
        // The read-out belonged to the image of another window.
        SetStatusText(0, QString());
        created = true;
    }
    if (glimt::IToolEngine* tools = glimt::ToolEngine())
        tools->ApplyToolCursor();
    return created;
}

void TfrmMain::ReleaseDocumentWindow(int slot)
{
    // Slots run from 1 to m_deskCount; any other value is ignored.
    if (slot < 1 || slot > m_deskCount)
        return;
    // The count drops first, so the loop below copies slot i+1 down into i up to the old count.
    --m_deskCount;
    // The floating selection keeps the slot of its own window: none once that window is gone,
    // the new slot of a window that moves down.
    tmyselection* selection = Tools() ? Tools()->Selection() : nullptr;
    if (selection && selection->DocumentSlot == slot)
        selection->DocumentSlot = 0;
    // Example with three desks, releasing slot 1: Desks[1] becomes the old 2 and Desks[2] the old
    // 3. A selection tagged with a moved window's old Tag, read before it is renumbered below,
    // gets its new slot.
    for (int i = slot; i <= m_deskCount; ++i) {
        Desks[std::size_t(i)] = Desks[std::size_t(i + 1)];
        if (selection && selection->DocumentSlot == Desks[std::size_t(i)]->Tag)
            selection->DocumentSlot = std::uint8_t(i);
        Desks[std::size_t(i)]->Tag = i;
    }
    // Clears the old top slot, which is now one past the count.
    Desks[std::size_t(m_deskCount + 1)] = nullptr;
    m_activeSlot = 0;
    // With documents left, the last one in slot order becomes active. Otherwise the preview, the
    // document actions, the colour panel and the read-out are reset to no document.
    if (m_deskCount > 0) {
        TfrmDesk* last = Desks[std::size_t(m_deskCount)];
        if (QMdiSubWindow* sub = SubWindowOf(last))
            m_panel1->setActiveSubWindow(sub);
        last->ActivateDocument();
    } else {
        if (TfrmPreview* preview = PreviewWindow())
            preview->preview1->Clear();
        DisableDocumentActions();
        ShowDocumentColors(nullptr);
        SetStatusText(0, QString());
    }
    // Leaves the active slot on the last document, or 0 when none is left.
    m_activeSlot = m_deskCount;
    BuildWindowMenu();
}

bool TfrmMain::CreateDocumentFromImage(const TmyImagePal& image)
{
    // Fails when the window limit is reached; on success the new desk is the active one.
    if (!CreateDocumentWindow(QStringLiteral("Untitled")))
        return false;
    TfrmDesk* desk = ActiveDesk();
    desk->Saved = false;
    desk->Icon->AddImageCopy(image);
    // The zoom is clamped to 1 through 10, so 15 gives 10 and 0 gives 1.
    desk->Zoom = std::uint8_t(std::clamp(image.Zoom, 1, 10));
    SubWindowOf(desk)->show();
    desk->ShowImage(*desk->CurrentImage());
    DocumentShown(desk);
    desk->FillImageCombo(true);
    desk->CenterImage();
    return true;
}

// The preview, the colour panel with its 32-bit-only actions, and the opacity action follow the
// desk that is shown.
void TfrmMain::DocumentShown(TfrmDesk* desk)
{
    ShowPreviewOf(desk);
    ShowDocumentColors(desk);
    UpdateOpacityAction();
}

void TfrmMain::DisableDocumentActions()
{
    // Names without a registered action are skipped.
    for (const QString& name : DocumentActionNames()) {
        if (QAction* a = Action(name))
            a->setEnabled(false);
    }
}

void TfrmMain::EnableDocumentActions()
{
    for (const QString& name : DocumentActionNames()) {
        // These three keep their state: actnnext and actnPrev depend on the current image, and
        // actLast is not enabled here.
        if (name == QLatin1String("actLast") || name == QLatin1String("actnnext") || name == QLatin1String("actnPrev"))
            continue;
        if (QAction* a = Action(name))
            a->setEnabled(true);
    }
    UpdateClipboardActions();
    // Paste, Copy, Cut, Delete, Undo and Redo are refined after the blanket enable.
    UpdateUndoActions();
}

void TfrmMain::UpdateImageNavActions()
{
    TfrmDesk* desk = ActiveDesk();
    const TmyIcon* icon = desk ? desk->Icon.get() : nullptr;
    if (QAction* a = Action(QStringLiteral("actnnext")))
        a->setEnabled(icon && icon->Current < icon->Count() - 1);
    if (QAction* a = Action(QStringLiteral("actnPrev")))
        a->setEnabled(icon && icon->Current > 0);
}

void TfrmMain::UpdateUndoActions()
{
    TfrmDesk* desk = ActiveDesk();
    const tmyUndo* undo = desk ? desk->Undo.get() : nullptr;
    // With no desk or no undo history, both stay disabled.
    if (QAction* a = Action(QStringLiteral("actnUndo")))
        a->setEnabled(undo && undo->CanUndo);
    if (QAction* a = Action(QStringLiteral("actnRedo")))
        a->setEnabled(undo && undo->CanRedo);
}

void TfrmMain::UpdateClipboardActions()
{
    // With no document Paste keeps its state (disabled with the other document actions).
    const bool picture = m_clipboardHasPicture;
    // No picture disables Paste always. A picture enables it only while a document is open; with
    // none, Paste stays as DisableDocumentActions left it.
    if (QAction* a = Action(QStringLiteral("actnPaste")); a && (!picture || m_deskCount > 0))
        a->setEnabled(picture);
    const tmyselection* s = Tools() ? Tools()->Selection() : nullptr;
    // Copy, Cut and Delete need a non-empty selection that belongs to the active document.
    const bool own = s && !s->IsEmpty() && m_activeSlot != 0 && s->DocumentSlot == m_activeSlot;
    for (const char* name : {"actnCopy", "actnDel", "actnCut"}) {
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setEnabled(own);
    }
    UpdateEditActions();
    UpdateOpacityAction();
}

// ---------------------------------------------------------------------------------------------
// Window menu

void TfrmMain::BuildWindowMenu()
{
    // The old actions are freed by deleteLater because this runs from inside one of their own
    // triggered handlers, and deleting that action at once would free it while its slot still
    // runs.
    for (QAction* a : m_windowActions) {
        m_windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowActions.clear();
    for (int slot = 1; slot <= m_deskCount; ++slot) {
        TfrmDesk* desk = Desks[std::size_t(slot)];
        QString caption = desk->CaptionFileName();
        // Doubling '&' shows it literally in the menu instead of making it a mnemonic.
        auto* a = new QAction(caption.replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        // The slot is read again when the action is triggered, so Desk gives null if that slot is
        // gone by then.
        a->setData(slot);
        a->setCheckable(true);
        a->setChecked(slot == m_activeSlot);
        connect(a, &QAction::triggered, this, [this, a] {
            RunCommand(nullptr, [&] {
                if (TfrmDesk* d = Desk(a->data().toInt())) {
                    if (QMdiSubWindow* sub = SubWindowOf(d))
                        m_panel1->setActiveSubWindow(sub);
                    d->ActivateDocument();
                }
                // Rebuilding moves the check mark to the newly active window.
                BuildWindowMenu();
            });
        });
        m_windowMenu->addAction(a);
        m_windowActions.append(a);
    }
}

// ---------------------------------------------------------------------------------------------
// Arrangement over the work area's client size between the tool windows docked along its left
// and right inner edges; windows are placed in slot order.

namespace {

void Place(QMdiSubWindow* sub, int left, int top, int width, int height)
{
    if (!sub)
        return;
    // A maximized or minimized window is restored first, so the geometry set next is the one that
    // shows.
    if (sub->isMaximized() || sub->isMinimized())
        sub->showNormal();
    sub->setGeometry(left, top, width, height);
    // Raising in call order leaves the last placed window on top.
    sub->raise();
}

// Cells of one side of the tiling: `count` cells over `available` pixels, each at least 120
// wide; when they do not fit, neighbours overlap by the same amount.
struct Span {
    int size;
    int overlap;
};

Span SpanOf(int count, int available)
{
    // count must be positive. SpanOf(3, 600) gives 200 and no overlap. SpanOf(4, 300) gives 75,
    // below 120, so the overlap is round((480 - 300) / 3) = 60, and cells of 120 step by 60 and
    // end at 300.
    Span span{available / count, 0};
    if (span.size < 120) {
        span.overlap = count == 1 ? 0 : RoundEven(double(count * 120 - available) / (count - 1));
        span.size = 120;
    }
    return span;
}

} // namespace

void TfrmMain::actTileVertExecute()
{
    const int n = m_deskCount;
    if (n == 0)
        return;
    // The viewport size is the area's client size, without its scroll bars.
    const QSize area = m_panel1->viewport()->size();
    const int L = DockMngr.DockedWidthLeft();
    const Span w = SpanOf(n, area.width() - DockMngr.DockedWidth());
    for (int k = 1; k <= n; ++k)
        Place(SubWindowOf(Desks[std::size_t(k)]), L + (k - 1) * (w.size - w.overlap), 0, w.size, area.height());
    RememberTiling(&TfrmMain::actTileVertExecute);
}

void TfrmMain::actTileHorizExecute()
{
    const int n = m_deskCount;
    if (n == 0)
        return;
    const QSize area = m_panel1->viewport()->size();
    const Span h = SpanOf(n, area.height());
    for (int k = 1; k <= n; ++k)
        Place(SubWindowOf(Desks[std::size_t(k)]), DockMngr.DockedWidthLeft(), (k - 1) * (h.size - h.overlap),
              area.width() - DockMngr.DockedWidth(), h.size);
    RememberTiling(&TfrmMain::actTileHorizExecute);
}

void TfrmMain::actTileExecute()
{
    const int n = m_deskCount;
    if (n == 0)
        return;
    const QSize area = m_panel1->viewport()->size();
    // The grid has c = round(sqrt(n)) columns and one more row when the root lies above c.
    // Examples: n = 5 gives 2 columns and 3 rows, n = 7 gives 3 by 3, n = 2 gives 1 column and 2
    // rows.
    const double root = std::sqrt(double(n));
    const int c = RoundEven(root);
    const int r = c + (root > c ? 1 : 0);
    const int L = DockMngr.DockedWidthLeft();
    const Span w = SpanOf(c, area.width() - DockMngr.DockedWidth());
    const Span h = SpanOf(r, area.height());
    int i = 0, j = 0;
    for (int k = 1; k <= n; ++k) {
        Place(SubWindowOf(Desks[std::size_t(k)]), L + j * (w.size - w.overlap), i * (h.size - h.overlap), w.size,
              h.size);
        // Rows fill from left to right; the row index wraps to 0 after r rows.
        if (++j == c) {
            j = 0;
            if (++i == r)
                i = 0;
        }
    }
    RememberTiling(&TfrmMain::actTileExecute);
}

void TfrmMain::RememberTiling(void (TfrmMain::*tiling)())
{
    m_lastTiling = tiling;
    // Storing each window's geometry lets RetileDocuments tell whether anything was moved since
    // the tiling.
    m_tiledPlaces.clear();
    for (QMdiSubWindow* sub : m_panel1->subWindowList())
        m_tiledPlaces.emplace_back(sub, sub->geometry());
}

void TfrmMain::RetileDocuments()
{
    // Reruns the last tiling only while the same windows still sit exactly where it put them, none
    // maximized or minimized; any change keeps the user's arrangement.
    if (!m_lastTiling || m_deskCount == 0)
        return;
    const QList<QMdiSubWindow*> subs = m_panel1->subWindowList();
    if (std::size_t(subs.size()) != m_tiledPlaces.size())
        return;
    for (const auto& [sub, place] : m_tiledPlaces) {
        // A window that is gone, no longer listed, moved, maximized or minimized cancels the
        // retile.
        if (!sub || !subs.contains(sub.data()) || sub->geometry() != place || sub->isMaximized() || sub->isMinimized())
            return;
    }
    (this->*m_lastTiling)();
}

void TfrmMain::actCascadeExecute()
{
    if (m_deskCount == 0)
        return;
    auto stepOf = [](QMdiSubWindow* sub) {
        const int title = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub);
        const int frame = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
        return std::max(1, title + 2 * frame - 4);
    };
    auto advance = [this] { CascadeIndex = CascadeIndex >= 10 ? 0 : std::uint8_t(CascadeIndex + 1); };
    const int L = DockMngr.DockedWidthLeft();
    // The cascade restarts at the corner, and new windows continue from where it ends.
    CascadeIndex = 0;
    for (int slot = 1; slot <= m_deskCount; ++slot) {
        QMdiSubWindow* sub = SubWindowOf(Desks[std::size_t(slot)]);
        // The active window is skipped here and placed last, so it ends raised on top of the
        // stack.
        if (!sub || slot == m_activeSlot)
            continue;
        const int step = stepOf(sub);
        Place(sub, L + step * CascadeIndex, step * CascadeIndex, 645, 580);
        advance();
    }
    if (QMdiSubWindow* sub = SubWindowOf(ActiveDesk())) {
        const int step = stepOf(sub);
        Place(sub, L + step * CascadeIndex, step * CascadeIndex, 645, 580);
        advance();
    }
}

void TfrmMain::actCloseExecute()
{
    if (QMdiSubWindow* sub = SubWindowOf(ActiveDesk()))
        sub->close();
}

void TfrmMain::actCloseAllExecute()
{
    // Closes the documents only; a Cancel keeps that window, and it is asked again in the
    // next pass.
    const int count = m_deskCount;
    // Each pass closes the window in slot 1. The starting count bounds the passes, so a refused
    // close is not retried endlessly, and the loop stops once no document is left.
    for (int i = 0; i < count && m_deskCount > 0; ++i) {
        if (QMdiSubWindow* sub = SubWindowOf(Desks[1]))
            sub->close();
    }
}

// ---------------------------------------------------------------------------------------------
// Keys the main window sees before the focused control

void TfrmMain::FormKeyPress(int key, const QString& text)
{
    TfrmDesk* desk = ActiveDesk();
    if (m_deskCount == 0 || !desk)
        return;
    // Keys typed into a text box, a combo box or the explorer are that control's, Escape too
    // (it closes a combo's list or leaves the edit, and must not drop the canvas's selection).
    if (TakesTypedKeys(QApplication::focusWidget()))
        return;
    // Escape drops the canvas selection as a command.
    if (key == Qt::Key_Escape) {
        if (glimt::IToolEngine* tools = glimt::ToolEngine())
            RunCommand(nullptr, [tools] { tools->DropSelection(); });
        return;
    }
    // Only a single character from '1' to '7' counts, giving digit values 1 to 7.
    if (text.size() == 1 && text.at(0) >= QLatin1Char('1') && text.at(0) <= QLatin1Char('7')) {
        // The digit keys choose the brush size while the tool shows its sizes.
        if (TfrmTools* tools = Tools())
            tools->PressSizeKey(text.at(0).digitValue());
    } else if (text == QLatin1String("+")) {
        // The zoom keys act only while the button is enabled, the same as clicking it.
        if (desk->btnZoomIn && desk->btnZoomIn->isEnabled())
            desk->btnZoomIn->click();
    } else if (text == QLatin1String("-")) {
        if (desk->btnZoomOut && desk->btnZoomOut->isEnabled())
            desk->btnZoomOut->click();
    }
}
