#include "editor/DialogParts.h"

#include "editor/Artwork.h"
#include "editor/ScreenFit.h"
#include "editor/UserDialogs.h"
#include "engine/Errors.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTabBar>

#include <algorithm>

namespace glimt {

namespace {

// The room the header's texts leave at the strip's right end for the banner's decoration.
constexpr int kBannerRoom = 64;

// The banner picture of a header strip, drawn for its own size and the screen's pixel density
// whenever either has changed.
class TBannerImage : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const qreal dpr = devicePixelRatioF();
        if (m_banner.isNull() || m_banner.devicePixelRatio() != dpr || m_banner.deviceIndependentSize().toSize() != size())
            m_banner = DialogBanner(size(), dpr);
        QPainter(this).drawPixmap(0, 0, m_banner);
    }

private:
    QPixmap m_banner;
};

// The strip itself: the banner lies behind its texts and covers it whole; a line a dialog
// adds to the strip (a frame of shape HLine) runs along its bottom edge.
class THeaderStrip : public QFrame {
public:
    explicit THeaderStrip(QWidget* parent) : QFrame(parent) {}
    QLabel* Banner = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QFrame::resizeEvent(event);
        if (Banner) {
            Banner->setGeometry(rect());
            Banner->lower();
        }
        for (QFrame* line : findChildren<QFrame*>(Qt::FindDirectChildrenOnly))
            if (line->frameShape() == QFrame::HLine)
                line->setGeometry(0, height() - 2, width(), 2);
    }
};

} // namespace

void TDialogHeader::Create(QWidget* dialog, const QString& caption, const QString& help, int width)
{
    auto* strip = new THeaderStrip(dialog);
    Panel3 = strip;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setAutoFillBackground(true);
    QPalette white = Panel3->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    Panel3->setPalette(white);
    Panel3->setMinimumSize(width, 48);
    Panel3->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Image4 = new TBannerImage(Panel3);
    Image4->setObjectName(QStringLiteral("Image4"));
    strip->Banner = Image4;

    auto* outer = new QVBoxLayout(Panel3);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(10, 6, kBannerRoom, 6);
    texts->setSpacing(0);
    outer->addLayout(texts, 1);
    lblCaption = new QLabel(caption, Panel3);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = lblCaption->font();
    bold.setBold(true);
    lblCaption->setFont(bold);
    lblCaption->setMinimumHeight(18);
    texts->addWidget(lblCaption);
    if (!help.isEmpty()) {
        lblHelp = new QLabel(help, Panel3);
        lblHelp->setObjectName(QStringLiteral("lblHelp"));
        lblHelp->setIndent(10);
        lblHelp->setMinimumHeight(18);
        texts->addWidget(lblHelp);
    }
}

void ReportFailures(const std::function<void()>& body)
{
    try {
        body();
    } catch (const FileNotFlushed& e) {
        // The file is written; only its safety on the disk is in doubt.
        UserDialogs().Warning(e.Text());
    } catch (const Error& e) {
        UserDialogs().Error(e.Text());
    } catch (const std::exception& e) {
        UserDialogs().Error(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        UserDialogs().Error(QCoreApplication::translate("glimt", "An unexpected error stopped the command."));
    }
}

QLabel* MakePaletteNote(QWidget* parent)
{
    auto* note = new QLabel(QStringLiteral("Preview with the palette kept: OK asks whether to change it."), parent);
    note->setObjectName(QStringLiteral("lblPaletteNote"));
    note->setWordWrap(true);
    note->hide();
    return note;
}

TDialogBanner MakeDialogBanner(QWidget* dialog, int width, const QString& title, const QString& help)
{
    TDialogBanner b;
    b.Create(dialog, title, help, width);
    return b;
}

namespace {

// The outer layout of a dialog: never smaller than the dialog's designed size, unless the
// screen is smaller: never larger than the room the dialog's screen leaves, so that its header
// and its buttons are always seen (its controls then scroll). What is left over goes to the
// dialog's controls as their stretch factors say.
class TDialogLayout : public QVBoxLayout {
public:
    TDialogLayout(QWidget* dialog, QSize least) : QVBoxLayout(dialog), Least(least) {}
    QSize Least;
    QSize sizeHint() const override { return Fit(QVBoxLayout::sizeHint().expandedTo(Least)); }
    QSize minimumSize() const override { return Fit(QVBoxLayout::minimumSize().expandedTo(Least)); }

private:
    QSize Fit(QSize size) const
    {
        const QWidget* dialog = parentWidget();
        return dialog ? size.boundedTo(WindowRoom(dialog)) : size;
    }
};

// The part of a dialog that holds its own controls: as large as they ask, and scrolling them
// when the dialog is given less (on a small screen or at a large scale). The buttons of the
// dialog's button row lie below it, outside the scrolling. The user does not see it: it takes
// no focus of its own, and brings a control of it that takes the focus into view.
class TDialogBody : public QScrollArea {
public:
    TDialogBody(QWidget* dialog, TDialogSizing sizing) : QScrollArea(dialog)
    {
        setFocusPolicy(Qt::NoFocus);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && widget()->isAncestorOf(now))
                Reveal(now);
        });
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        auto* content = new QWidget(this);
        // The controls of a dialog of fixed size keep the size they ask for, and scroll when
        // the dialog has less room; those of a dialog the user sizes may shrink to their least.
        if (sizing == TDialogSizing::Fixed)
            content->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        Controls = new QVBoxLayout(content);
        Controls->setContentsMargins(8, 8, 8, 8);
        setWidget(content);
        // The dialog's own ground shows through.
        viewport()->setAutoFillBackground(false);
        content->setAutoFillBackground(false);
        content->installEventFilter(this);
        dialog->installEventFilter(this);
        Buttons = new QVBoxLayout;
        Buttons->setContentsMargins(0, 0, 0, 0);
    }
    QVBoxLayout* Controls;
    // Where the button rows go; the dialog's layout holds it below this part.
    QVBoxLayout* Buttons;
    bool ButtonsUsed = false;

    QSize sizeHint() const override { return widget()->sizeHint(); }
    QSize minimumSizeHint() const override { return widget()->minimumSizeHint(); }

private:
    // Scrolls the whole of `control` into view, with a little room around it where the view
    // has it; a control larger than the view shows its top-left part. (The scroll area's own
    // ensureWidgetVisible shows only the text cursor of a text box.)
    void Reveal(const QWidget* control)
    {
        const QRect r(control->mapTo(widget(), QPoint(0, 0)), control->size());
        RevealAlong(horizontalScrollBar(), r.left(), r.width(), viewport()->width());
        RevealAlong(verticalScrollBar(), r.top(), r.height(), viewport()->height());
    }
    static void RevealAlong(QScrollBar* bar, int start, int length, int view)
    {
        const int room = std::clamp((view - length) / 2, 0, 10);
        if (start - room < bar->value() || length > view)
            bar->setValue(start - room);
        else if (start + length + room > bar->value() + view)
            bar->setValue(start + length + room - view);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The controls asked for another size: so does this part, of the dialog's layout.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        // A dialog the user sizes keeps its size from showing to showing, unless its screen
        // has less room now.
        if (watched == parentWidget() && event->type() == QEvent::Show)
            FitWindowToScreen(static_cast<QWidget*>(watched));
        return QScrollArea::eventFilter(watched, event);
    }
};

} // namespace

namespace {

// The focus policies a choice's buttons had as made; the choice takes Tab away from all but one.
constexpr char kMadeFocusPolicy[] = "glimtMadeFocusPolicy";

// Whether `button` is one of a choice: checkable, and unchecked when another is checked.
bool IsChoiceButton(const QAbstractButton* button)
{
    if (!button->isCheckable())
        return false;
    if (const QButtonGroup* group = button->group())
        return group->exclusive();
    return button->autoExclusive();
}

// The buttons of the choice that `button` belongs to.
QList<QAbstractButton*> ChoiceOf(QAbstractButton* button)
{
    if (QButtonGroup* group = button->group())
        return group->buttons();
    QList<QAbstractButton*> buttons;
    if (QWidget* parent = button->parentWidget())
        for (QAbstractButton* b : parent->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (!b->group() && b->autoExclusive() && b->isCheckable())
                buttons << b;
    return buttons;
}

Qt::FocusPolicy MadeFocusPolicy(const QAbstractButton* button)
{
    return Qt::FocusPolicy(button->property(kMadeFocusPolicy).toInt());
}

// Tab enters the choice of `button` on its checked button, or on its first usable one while
// none is checked; the others of the choice are no stops of their own (the arrow keys move
// within the choice).
void EnterChoiceOnChecked(QAbstractButton* button)
{
    const QList<QAbstractButton*> buttons = ChoiceOf(button);
    QAbstractButton* entry = nullptr;
    for (QAbstractButton* b : buttons)
        if (!entry && b->isChecked() && b->isEnabled())
            entry = b;
    for (QAbstractButton* b : buttons)
        if (!entry && b->isEnabled() && !b->isHidden())
            entry = b;
    for (QAbstractButton* b : buttons) {
        const Qt::FocusPolicy made = MadeFocusPolicy(b);
        if (made & Qt::TabFocus)
            b->setFocusPolicy(b == entry ? made : Qt::FocusPolicy(made & ~Qt::TabFocus));
    }
}

// Whether Tab stops at `w`: a control of its own that Tab reaches, or a button of a choice
// (whichever button of it Tab reaches at the time).
bool IsTabStop(const QWidget* w)
{
    if (w->focusProxy())
        return false;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && IsChoiceButton(b))
        return MadeFocusPolicy(b) & Qt::TabFocus;
    return w->focusPolicy() & Qt::TabFocus;
}

void CollectTabStops(QWidget* w, QList<QWidget*>& stops, QSet<const QWidget*>& seen);

// The stops of the widgets and layouts that `layout` places, top to bottom, left to right.
void CollectTabStops(QLayout* layout, QList<QWidget*>& stops, QSet<const QWidget*>& seen)
{
    struct Placed {
        QLayoutItem* item;
        int row = 0;
        int column = 0;
    };
    std::vector<Placed> items;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        Placed placed{layout->itemAt(i)};
        int rows = 0, columns = 0;
        if (grid)
            grid->getItemPosition(i, &placed.row, &placed.column, &rows, &columns);
        items.push_back(placed);
    }
    // A grid lists its cells in the order they were filled; they are read row by row.
    std::stable_sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
        return std::pair(a.row, a.column) < std::pair(b.row, b.column);
    });
    if (auto* box = qobject_cast<QBoxLayout*>(layout))
        if (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop)
            std::reverse(items.begin(), items.end());
    for (const Placed& placed : items) {
        if (QWidget* w = placed.item->widget())
            CollectTabStops(w, stops, seen);
        else if (QLayout* inner = placed.item->layout())
            CollectTabStops(inner, stops, seen);
    }
}

// `w` and then what it holds: what its layout places, in the layout's order, then the children
// that no layout places (the parts of a control, widgets placed by hand) from top to bottom and
// from left to right.
void CollectTabStops(QWidget* w, QList<QWidget*>& stops, QSet<const QWidget*>& seen)
{
    if (seen.contains(w))
        return;
    seen.insert(w);
    if (IsTabStop(w))
        stops << w;
    if (QLayout* layout = w->layout())
        CollectTabStops(layout, stops, seen);
    QList<QWidget*> rest;
    for (QObject* child : w->children())
        if (auto* c = qobject_cast<QWidget*>(child); c && !c->isWindow() && !seen.contains(c))
            rest << c;
    std::stable_sort(rest.begin(), rest.end(), [](const QWidget* a, const QWidget* b) {
        return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
    });
    for (QWidget* c : rest)
        CollectTabStops(c, stops, seen);
}

// The keyboard of one dialog; see SetUpDialogFocus.
class TDialogFocus : public QObject {
public:
    explicit TDialogFocus(QDialog* dialog) : QObject(dialog), m_dialog(dialog) { dialog->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // After the dialog's own showing, which may enable or fill its controls, and before the
        // window is activated, which gives the focus to the control chosen here.
        if (watched == m_dialog && event->type() == QEvent::ShowToParent)
            Arrange();
        return QObject::eventFilter(watched, event);
    }

private:
    void Arrange()
    {
        const QList<QAbstractButton*> buttons = m_dialog->findChildren<QAbstractButton*>();
        QList<QAbstractButton*> choices;
        for (QAbstractButton* b : buttons) {
            if (!IsChoiceButton(b))
                continue;
            choices << b;
            if (!b->property(kMadeFocusPolicy).isValid()) {
                b->setProperty(kMadeFocusPolicy, int(b->focusPolicy()));
                // Another button of the choice checked, by the user or by the dialog.
                connect(b, &QAbstractButton::toggled, b, [b](bool checked) {
                    if (checked)
                        EnterChoiceOnChecked(b);
                });
            }
            // Each button takes its place in the order of Tab, whichever of them Tab reaches.
            b->setFocusPolicy(MadeFocusPolicy(b));
        }

        QList<QWidget*> stops;
        QSet<const QWidget*> seen;
        CollectTabStops(m_dialog, stops, seen);
        for (qsizetype i = 1; i < stops.size(); ++i)
            QWidget::setTabOrder(stops[i - 1], stops[i]);
        for (QAbstractButton* b : choices)
            EnterChoiceOnChecked(b);

        QWidget* first = nullptr;
        for (QWidget* w : stops) {
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible() || !w->isEnabled())
                continue;
            // The tab bar of a dialog of pages lies above the first control of the page.
            if (qobject_cast<QTabBar*>(w))
                continue;
            first = w;
            break;
        }
        if (!first)
            return;
        first->setFocus(Qt::TabFocusReason);
        // A text the dialog keeps from its last use is replaced by what the user types.
        if (auto* edit = qobject_cast<QLineEdit*>(first))
            edit->selectAll();
        else if (auto* combo = qobject_cast<QComboBox*>(first); combo && combo->lineEdit())
            combo->lineEdit()->selectAll();
    }

    QDialog* m_dialog;
};

} // namespace

void SetUpDialogFocus(QDialog* dialog)
{
    constexpr char kSetUp[] = "glimtDialogFocus";
    if (dialog->property(kSetUp).toBool())
        return;
    dialog->setProperty(kSetUp, true);
    new TDialogFocus(dialog);
}

bool TypesNonDigit(const QKeyEvent& key)
{
    // With Ctrl (or the command key) a letter is a command of the box, not typing.
    if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = key.text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c < QLatin1Char('0') || c > QLatin1Char('9'); });
}

QVBoxLayout* MakeDialogLayout(QDialog* dialog, TDialogHeader* header, QSize least, TDialogSizing sizing)
{
    SetUpDialogFocus(dialog);
    auto* outer = new TDialogLayout(dialog, least);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setSizeConstraint(sizing == TDialogSizing::Fixed ? QLayout::SetFixedSize : QLayout::SetMinimumSize);
    if (header && header->Panel3)
        outer->addWidget(header->Panel3);
    auto* body = new TDialogBody(dialog, sizing);
    outer->addWidget(body, 1);
    outer->addLayout(body->Buttons);
    return body->Controls;
}

void SetDialogLeastSize(QDialog* dialog, QSize least)
{
    if (auto* layout = dynamic_cast<TDialogLayout*>(dialog->layout())) {
        layout->Least = least;
        layout->invalidate();
    }
}

QBoxLayout* DialogButtonArea(QBoxLayout* controls)
{
    QWidget* content = controls->parentWidget();
    QWidget* viewport = content ? content->parentWidget() : nullptr;
    auto* body = viewport ? dynamic_cast<TDialogBody*>(viewport->parentWidget()) : nullptr;
    if (!body || controls != body->Controls)
        return controls;
    if (!body->ButtonsUsed) {
        // The margin below the controls goes below the buttons; the usual spacing between.
        body->ButtonsUsed = true;
        QMargins margins = controls->contentsMargins();
        body->Buttons->setContentsMargins(margins.left(), std::max(0, controls->spacing()), margins.right(),
                                          margins.bottom());
        margins.setBottom(0);
        controls->setContentsMargins(margins);
    }
    return body->Buttons;
}

QHBoxLayout* AddButtonRow(QBoxLayout* layout, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QWidget* w : widgets)
        row->addWidget(w);
    DialogButtonArea(layout)->addLayout(row);
    return row;
}

void MakeOkCancel(QDialog* dialog, const std::function<bool()>& ok, QPushButton*& btnOK, QPushButton*& btnCancel)
{
    MakeOkCancelButtons(dialog, btnOK, btnCancel);
    btnOK->setDefault(true);
    QObject::connect(btnOK, &QPushButton::clicked, dialog, [dialog, ok] {
        if (ok())
            dialog->accept();
    });
    QObject::connect(btnCancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

TNumberEdit::TNumberEdit(const QString& text, QWidget* parent, int digits, int least)
    : QLineEdit(text, parent), m_digits(digits), m_least(least)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TNumberEdit::sizeHint() const
{
    const QSize base = QLineEdit::sizeHint();
    const QFontMetrics fm(font());
    const QMargins margins = textMargins();
    const int frame = hasFrame() ? 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) : 0;
    const int w = fm.horizontalAdvance(QString(m_digits, QLatin1Char('0'))) + margins.left() + margins.right() + frame + 6;
    // A borderless number is as high as its text.
    const int h = hasFrame() ? base.height() : fm.height() + margins.top() + margins.bottom();
    return {std::max(m_least, w), h};
}

QSize TNumberEdit::minimumSizeHint() const
{
    return sizeHint();
}

TSizeChoice::TSizeChoice(QWidget* group, TSizeControls& controls, int& newWidth, int& newHeight)
    : QObject(group), m_controls(controls), m_width(newWidth), m_height(newHeight)
{
    m_controls.rb16 = Make<QRadioButton>(group, "rb16", QStringLiteral("16 x 16"));
    m_controls.rb24 = Make<QRadioButton>(group, "rb24", QStringLiteral("24 x 24"));
    m_controls.rb32 = Make<QRadioButton>(group, "rb32", QStringLiteral("32 x 32"));
    m_controls.rb48 = Make<QRadioButton>(group, "rb48", QStringLiteral("48 x 48"));
    m_controls.rb256 = Make<QRadioButton>(group, "rb256", QStringLiteral("256 x 256"));
    m_controls.rbCustom = Make<QRadioButton>(group, "rbCustom", QStringLiteral("Custom:"));
    m_controls.lblWidth = Make<QLabel>(group, "lblWidth", QStringLiteral("Width:"));
    m_controls.edtWidth = new TNumberEdit(QStringLiteral("128"), group, 3, 36);
    m_controls.edtWidth->setObjectName(QStringLiteral("edtWidth"));
    m_controls.lblHeight = Make<QLabel>(group, "lblHeight", QStringLiteral("Height:"));
    m_controls.edtHeight = new TNumberEdit(QStringLiteral("128"), group, 3, 36);
    m_controls.edtHeight->setObjectName(QStringLiteral("edtHeight"));
    m_controls.cbSquare = Make<QCheckBox>(group, "cbSquare", QStringLiteral("Square"));

    // Two columns of sizes, then the custom size with its edits in one row.
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(1);
    grid->addWidget(m_controls.rb16, 0, 0);
    grid->addWidget(m_controls.rb48, 0, 1);
    grid->addWidget(m_controls.rb24, 1, 0);
    grid->addWidget(m_controls.rb256, 1, 1);
    grid->addWidget(m_controls.rb32, 2, 0);
    grid->addWidget(m_controls.rbCustom, 3, 0, 1, 2);
    auto* custom = new QHBoxLayout;
    custom->setSpacing(4);
    custom->addWidget(m_controls.lblWidth);
    custom->addWidget(m_controls.edtWidth);
    custom->addSpacing(4);
    custom->addWidget(m_controls.lblHeight);
    custom->addWidget(m_controls.edtHeight);
    custom->addStretch(1);
    grid->addLayout(custom, 4, 0, 1, 2);
    grid->addWidget(m_controls.cbSquare, 5, 0, 1, 2);
    grid->setRowStretch(6, 1);
    m_controls.rb48->setChecked(true);
    m_controls.cbSquare->setChecked(true);

    for (QRadioButton* rb : {m_controls.rb16, m_controls.rb24, m_controls.rb32, m_controls.rb48, m_controls.rb256, m_controls.rbCustom})
        connect(rb, &QRadioButton::clicked, this, &TSizeChoice::RadioClick);
    connect(m_controls.edtWidth, &QLineEdit::textChanged, this, &TSizeChoice::edtWidthChange);
    connect(m_controls.edtHeight, &QLineEdit::textChanged, this, &TSizeChoice::edtHeightChange);
    m_controls.edtWidth->installEventFilter(this);
    m_controls.edtHeight->installEventFilter(this);
    RadioClick();
}

void TSizeChoice::RadioClick()
{
    const bool custom = m_controls.rbCustom->isChecked();
    m_controls.edtWidth->setEnabled(custom);
    m_controls.edtHeight->setEnabled(custom);
    m_controls.cbSquare->setEnabled(custom);
    const struct {
        QRadioButton* button;
        int side;
    } presets[] = {{m_controls.rb16, 16}, {m_controls.rb24, 24}, {m_controls.rb32, 32}, {m_controls.rb48, 48}, {m_controls.rb256, 256}};
    for (const auto& p : presets) {
        if (p.button->isChecked()) {
            m_height = m_width = p.side;
            return;
        }
    }
    if (custom) {
        // An edit without a number leaves that side as it was.
        bool okH = false, okW = false;
        const int h = m_controls.edtHeight->text().toInt(&okH);
        const int w = m_controls.edtWidth->text().toInt(&okW);
        if (okH)
            m_height = h;
        if (okW)
            m_width = w;
    }
}

int TSizeChoice::CorrectSizeEdit(QLineEdit* edit, QLineEdit* other)
{
    const QString text = edit->text();
    if (text.isEmpty())
        return -1;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        UserDialogs().Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
        return -1;
    }
    if (value > 256 || value <= 0) {
        // Setting the corrected text runs this again through the edit's change signal.
        edit->setText(value > 256 ? QStringLiteral("256") : QStringLiteral("1"));
        return -1;
    }
    if (m_controls.cbSquare->isChecked() && other->text() != text)
        other->setText(text);
    return value;
}

void TSizeChoice::edtWidthChange()
{
    const int v = CorrectSizeEdit(m_controls.edtWidth, m_controls.edtHeight);
    if (v > 0)
        m_width = v;
}

void TSizeChoice::edtHeightChange()
{
    const int v = CorrectSizeEdit(m_controls.edtHeight, m_controls.edtWidth);
    if (v > 0)
        m_height = v;
}

bool TSizeChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_controls.edtWidth && watched != m_controls.edtHeight)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        if (TypesNonDigit(*static_cast<QKeyEvent*>(event)))
            return true;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        static_cast<QLineEdit*>(watched)->selectAll();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace glimt
