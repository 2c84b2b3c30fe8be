/*
 * Implements a batch dialog that gathers a mode, a list of files, the icon formats to make, and an
 * output folder and file type, then runs them as one job. The three radio buttons go through
 * SetMode, which sets the mode and the open-file filter, shows only the groups that mode uses, and
 * empties the list. OK acts in three steps: start, then Stop, then Close. Between steps,
 * StopRequested and the visibility of the log pane record where the run stands. Job packs the
 * widgets' state into the batch job. RunBatch receives the dialog itself, and its log, progress
 * and event members write to the log pane and progress bar.
 */
#include "shell/formBatch.h"

#include "editor/DialogParts.h"
#include "editor/Translate.h"
#include "editor/UserDialogs.h"
#include "editor/thumbnail.h"
#include "engine/Settings.h"
#include "engine/language.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

using glimt::Make;
using glimt::Msg;

namespace {

// The output folder a new dialog offers, and the one an emptied edit falls back to.
QString DefaultFolder()
{
    return QDir::homePath();
}

// Shared by the header, the initial layout size and the least size set by ShowImageFormats.
constexpr int ClientWidth = 607;

} // namespace

TfrmBatch::TfrmBatch(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBatch"));
    setWindowTitle(QStringLiteral("Batch Process"));
    // Drops the context-help button and asks for a fixed-size frame.
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::MSWindowsFixedSizeDialogHint);

    Header.Create(this, QStringLiteral("Batch Process"), QStringLiteral("Process multiple images/icons"), ClientWidth);
    // 456 is the height with the image formats shown; ShowImageFormats switches between it and
    // 360.
    QVBoxLayout* layout = glimt::MakeDialogLayout(this, &Header, QSize(ClientWidth, 456));

    // The four groups, one below the other; the log of a run lies over them.
    auto* groups = new QWidget(this);
    auto* groupsLayout = new QVBoxLayout(groups);
    groupsLayout->setContentsMargins(0, 0, 0, 0);

    grpAction = Make<QGroupBox>(groups, "grpAction", QStringLiteral(" Action to perform "));
    auto* action = new QHBoxLayout(grpAction);
    rbIconImage = Make<QRadioButton>(grpAction, "rbIconImage", QStringLiteral("Create icons from Images"));
    rbImageIcon = Make<QRadioButton>(grpAction, "rbImageIcon", QStringLiteral("Create images from icons"));
    rbResIcon = Make<QRadioButton>(grpAction, "rbResIcon", QStringLiteral("Extract icons from resources"));
    for (QRadioButton* rb : {rbIconImage, rbImageIcon, rbResIcon})
        action->addWidget(rb, 1);
    rbIconImage->setChecked(true);
    groupsLayout->addWidget(grpAction);

    grpFiles = Make<QGroupBox>(groups, "grpFiles", QStringLiteral(" Files to process "));
    auto* files = new QHBoxLayout(grpFiles);
    lbFiles = new QListWidget(grpFiles);
    lbFiles->setObjectName(QStringLiteral("lbFiles"));
    lbFiles->setMinimumSize(470, 120);
    lbFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    files->addWidget(lbFiles, 1);
    auto* fileButtons = new QVBoxLayout;
    btnAdd = Make<QPushButton>(grpFiles, "btnAdd", QStringLiteral("Add..."));
    btnRemove = Make<QPushButton>(grpFiles, "btnRemove", QStringLiteral("Remove"));
    btnClear = Make<QPushButton>(grpFiles, "btnClear", QStringLiteral("Clear"));
    for (QPushButton* b : {btnAdd, btnRemove, btnClear}) {
        b->setMinimumSize(90, 25);
        fileButtons->addWidget(b);
    }
    fileButtons->addStretch(1);
    lblNumber = Make<QLabel>(grpFiles, "lblNumber", QStringLiteral("File Number"));
    lblFileNumber = Make<QLabel>(grpFiles, "lblFileNumber", QStringLiteral("0"));
    // The count of the list.
    lblFileNumber->setProperty(glimt::kRunTimeText, true);
    fileButtons->addWidget(lblNumber);
    fileButtons->addWidget(lblFileNumber);
    files->addLayout(fileButtons);
    groupsLayout->addWidget(grpFiles, 1);

    grpFormats = Make<QGroupBox>(groups, "grpFormats", QStringLiteral(" Image formats "));
    auto* formats = new QGridLayout(grpFormats);
    formats->setVerticalSpacing(2);
    // Rows are XP, 256 and 16 colours; columns are the five icon sizes. The name and default-check
    // tables follow the same row and column order, which Job relies on when it reads Formats back.
    static const char* const rowLabels[3][2] = {{"lblXP", "XP Colors"}, {"lbl256", "256 Colors"}, {"lbl16", "16 Colors"}};
    static const char* const columns[5] = {"16 x 16", "24 x 24", "32 x 32", "48 x 48", "256 x 256"};
    static const char* const boxNames[3][5] = {{"cbXP16", "cbXP24", "cbXP32", "cbXP48", "cbXP256"},
                                               {"cb25616", "cb25624", "cb25632", "cb25648", "cb256256"},
                                               {"cb1616", "cb1624", "cb1632", "cb1648", "cb16256"}};
    // By default, 24 x 24 is off in every row. 256 x 256 is on only for XP colours, and 48 x 48 is
    // off for 16 colours.
    static const bool checked[3][5] = {{true, false, true, true, true}, {true, false, true, true, false},
                                       {true, false, true, false, false}};
    for (int row = 0; row < 3; ++row) {
        auto* label = Make<QLabel>(grpFormats, rowLabels[row][0], QString::fromLatin1(rowLabels[row][1]));
        label->setMinimumWidth(100);
        formats->addWidget(label, row, 0);
        for (int col = 0; col < 5; ++col) {
            Formats[row][col] = Make<QCheckBox>(grpFormats, boxNames[row][col], QString::fromLatin1(columns[col]));
            Formats[row][col]->setChecked(checked[row][col]);
            formats->addWidget(Formats[row][col], row, col + 1);
        }
    }
    groupsLayout->addWidget(grpFormats);

    grpDir = Make<QGroupBox>(groups, "grpDir", QStringLiteral(" Output directory "));
    auto* dir = new QHBoxLayout(grpDir);
    edtDir = Make<QLineEdit>(grpDir, "edtDir", DefaultFolder());
    btnBrowse = Make<QPushButton>(grpDir, "btnBrowse", QStringLiteral("Browse..."));
    btnBrowse->setMinimumSize(80, 26);
    lblOutput = Make<QLabel>(grpDir, "lblOutput", QStringLiteral("File format"));
    cmbOutput = new QComboBox(grpDir);
    cmbOutput->setObjectName(QStringLiteral("cmbOutput"));
    cmbOutput->setMinimumWidth(80);
    cmbOutput->addItems({QStringLiteral("bmp"), QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("gif")});
    cmbOutput->setCurrentIndex(0);
    dir->addWidget(edtDir, 1);
    dir->addWidget(btnBrowse);
    dir->addSpacing(6);
    dir->addWidget(lblOutput);
    dir->addWidget(cmbOutput);
    groupsLayout->addWidget(grpDir);

    reResult = new QTextEdit(this);
    reResult->setObjectName(QStringLiteral("reResult"));
    reResult->setReadOnly(true);
    reResult->setLineWrapMode(QTextEdit::NoWrap);
    reResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reResult->hide();
    // The groups and the log share one grid cell, so the hidden log can be raised over the groups
    // when a run starts.
    auto* stack = new QGridLayout;
    stack->addWidget(groups, 0, 0);
    stack->addWidget(reResult, 0, 0);
    layout->addLayout(stack, 1);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    layout->addWidget(Bevel1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setFixedWidth(400);
    ProgressBar1->hide();
    glimt::MakeOkCancelButtons(this, btnOK, btnCancel);
    // Drawn as the button Enter presses (OK, then Stop).
    btnOK->setDefault(true);
    // The progress bar goes to the left of the OK and Cancel row and stays hidden until a run.
    glimt::AddButtonRow(layout, {btnOK, btnCancel})->insertWidget(0, ProgressBar1);

    connect(rbIconImage, &QRadioButton::clicked, this, &TfrmBatch::rbIconImageClick);
    connect(rbImageIcon, &QRadioButton::clicked, this, &TfrmBatch::rbImageIconClick);
    connect(rbResIcon, &QRadioButton::clicked, this, &TfrmBatch::rbResIconClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmBatch::btnAddClick);
    connect(btnRemove, &QPushButton::clicked, this, &TfrmBatch::btnRemoveClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmBatch::btnClearClick);
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmBatch::btnBrowseClick);
    connect(edtDir, &QLineEdit::textChanged, this, &TfrmBatch::edtDirChange);
    connect(btnOK, &QPushButton::clicked, this, &TfrmBatch::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmBatch::btnCancelClick);

    // Sets the starting mode, filter and group visibility before TranslateForm, so the widgets it
    // translates are in their first state.
    rbIconImageClick();
    // Runs after every widget has its object name, since those names are what it goes by.
    glimt::TranslateForm(this);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TfrmBatch::ShowImageFormats(bool show)
{
    grpFormats->setVisible(show);
    // Without the formats group, the dialog may shrink to 360 high.
    glimt::SetDialogLeastSize(this, QSize(ClientWidth, show ? 456 : 360));
}

void TfrmBatch::ShowOutputFormat(bool show)
{
    lblOutput->setVisible(show);
    cmbOutput->setVisible(show);
}

void TfrmBatch::ShowRunning(bool show)
{
    // The same call sets up a run and undoes it. Shown, the log is raised over the groups and
    // emptied of any earlier run.
    reResult->setVisible(show);
    ProgressBar1->setVisible(show);
    if (show) {
        reResult->raise();
        reResult->clear();
    }
    // The groups stay disabled for the whole run and after it, until the next show resets them.
    for (QGroupBox* g : {grpAction, grpFiles, grpFormats, grpDir})
        g->setEnabled(!show);
}

void TfrmBatch::UpdateFileCount()
{
    lblFileNumber->setText(QString::number(lbFiles->count()));
    // OK cannot start a run on an empty list.
    btnOK->setEnabled(lbFiles->count() > 0);
}

// ---------------------------------------------------------------------------------------------
// Showing and the buttons

void TfrmBatch::showEvent(QShowEvent* event)
{
    // The dialog may be shown again after a run; FormShow then puts it back into its before-a-run
    // state.
    QDialog::showEvent(event);
    FormShow();
}

void TfrmBatch::FormShow()
{
    // A finished or stopped run leaves Cancel disabled and OK reading Close; both are reset here.
    btnCancel->setEnabled(true);
    UpdateFileCount();
    ShowRunning(false);
    // A run left with StopRequested set would otherwise close on the first OK of the next one.
    StopRequested = false;
    btnOK->setText(Msg("msgOK", "OK"));
}

void TfrmBatch::keyPressEvent(QKeyEvent* event)
{
    // Enter is swallowed even when OK is disabled, so the default dialog handling never accepts an
    // empty batch.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (btnOK->isEnabled())
            btnOK->click();
        return;
    }
    // Escape is Cancel: before a run it clears the list and closes; once Cancel is off (from
    // the first OK on) it does nothing.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (btnCancel->isEnabled())
            btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// A run in progress ends only by Stop: Escape and the close box wait for it.
void TfrmBatch::reject()
{
    // While RunBatch is on the stack, rejecting would close the dialog under the running job.
    if (!m_running)
        QDialog::reject();
}

void TfrmBatch::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps the window open; a later close after the run proceeds normally.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmBatch::btnOKClick()
{
    // An empty list does nothing at any step.
    if (lbFiles->count() == 0)
        return;
    // A folder that cannot take the files is said once, before anything runs.
    if (reResult->isHidden()) {
        // The problem text is empty when the folder is usable.
        if (const QString problem = glimt::OutputFolderProblem(edtDir->text()); !problem.isEmpty()) {
            glimt::UserDialogs().Warning(problem);
            return;
        }
    }
    // Cancel goes off from the first OK onward, so Stop and Close are the only ways out once a run
    // has begun.
    btnCancel->setEnabled(false);
    if (!reResult->isHidden()) {
        // The log is visible, so this is a second press. During a run it only requests the stop.
        // After a run, StopRequested is already set and the press closes the dialog.
        if (!StopRequested) {
            StopRequested = true;
            return;
        }
        btnClearClick();
        accept();
        return;
    }
    ShowRunning(true);
    // The bar's range is the file count, so with 7 files, seven StepProgress calls fill it.
    ProgressBar1->setRange(0, lbFiles->count());
    ProgressBar1->setValue(0);
    btnOK->setText(Msg("msgStop", "Stop"));
    m_running = true;
    // Clears m_running when btnOKClick leaves, even by an exception out of RunBatch, so closing
    // works again.
    struct Running {
        bool& flag;
        ~Running() { flag = false; }
    } running{m_running};
    // Runs synchronously; Stop clicks reach btnOKClick through ProcessMessages while it runs.
    glimt::RunBatch(Job(), *this);
    // A stop requested during the run is logged. Otherwise the flag is set now, so the next OK
    // press takes the Close path.
    if (StopRequested)
        LogMessage(Msg("msgCancelled", "Operation canceled by user!"));
    else
        StopRequested = true;
    btnOK->setText(Msg("msgClose", "Close"));
}

void TfrmBatch::btnCancelClick()
{
    // The list is emptied before the dialog closes, as Escape also does before a run.
    btnClearClick();
    QDialog::reject();
}

// ---------------------------------------------------------------------------------------------
// Modes and the list

void TfrmBatch::SetMode(QRadioButton* mode)
{
    // The radio button is checked here as well, so that calls from the constructor and from
    // Prepare show the right button.
    if (!mode->isChecked())
        mode->setChecked(true);
    // Files picked for one mode may not fit another, so every mode change starts with an empty
    // list.
    btnClearClick();
    if (mode == rbIconImage) {
        m_mode = glimt::TBatchMode::IconsFromImages;
        m_filter = QStringLiteral("Bitmaps (*.bmp);;Jpg (*.jpg *.jpeg);;Portable Network Graphic (*.png);;"
                                  "Graphics Interchange Format (*.gif);;Windows Icons (*.ico);;"
                                  "All Formats (*.bmp *.jpg *.jpeg *.png *.gif *.ico)");
        // The open dialog starts on the sixth filter, All Formats, counting from zero.
        m_filterIndex = 5;
        ShowImageFormats(true);
        ShowOutputFormat(false);
    } else if (mode == rbImageIcon) {
        m_mode = glimt::TBatchMode::ImagesFromIcons;
        m_filter = QStringLiteral("Windows Icons (*.ico)");
        m_filterIndex = 0;
        ShowImageFormats(false);
        ShowOutputFormat(true);
    } else {
        m_mode = glimt::TBatchMode::ExtractFromResources;
        m_filter = QStringLiteral("Any file (*)");
        m_filterIndex = 0;
        ShowImageFormats(false);
        ShowOutputFormat(false);
    }
}

void TfrmBatch::rbIconImageClick()
{
    SetMode(rbIconImage);
}

void TfrmBatch::rbImageIconClick()
{
    SetMode(rbImageIcon);
}

void TfrmBatch::rbResIconClick()
{
    SetMode(rbResIcon);
}

void TfrmBatch::AddFiles(const QStringList& files)
{
    for (const QString& f : files) {
        // Files that FileFitsMode rejects are dropped without a message. A file already listed is
        // added again.
        if (glimt::FileFitsMode(m_mode, f))
            lbFiles->addItem(f);
    }
    // Keeps the count label and OK's enabled state in step with the list.
    UpdateFileCount();
}

QStringList TfrmBatch::Files() const
{
    QStringList files;
    for (int i = 0; i < lbFiles->count(); ++i)
        files.append(lbFiles->item(i)->text());
    return files;
}

void TfrmBatch::btnAddClick()
{
    glimt::TFileRequest request;
    request.title = tr("Open");
    request.filter = m_filter;
    request.filterIndex = m_filterIndex;
    QStringList files;
    // The true argument is passed through to OpenFileNames with the request.
    if (glimt::UserDialogs().OpenFileNames(request, true, files))
        AddFiles(files);
}

void TfrmBatch::btnRemoveClick()
{
    // selectedItems returns a list of its own, so deleting its items as the loop goes leaves that
    // list intact. Deleting an item also takes it out of the list widget.
    for (QListWidgetItem* item : lbFiles->selectedItems())
        delete item;
    UpdateFileCount();
}

void TfrmBatch::btnClearClick()
{
    lbFiles->clear();
    UpdateFileCount();
}

void TfrmBatch::btnBrowseClick()
{
    glimt::TFileRequest request;
    request.title = Msg("msgDirSelect", "Select a directory");
    request.directory = edtDir->text();
    QString folder;
    // A cancelled folder dialog leaves the edit unchanged.
    if (glimt::UserDialogs().FolderName(request, folder))
        edtDir->setText(folder);
}

void TfrmBatch::edtDirChange()
{
    // Refilling the edit fires textChanged once more, but the text is no longer empty, so it stops
    // there.
    if (edtDir->text().isEmpty())
        edtDir->setText(DefaultFolder());
}

void TfrmBatch::Prepare(QRadioButton* mode, const TThumbail& thumbnails)
{
    // When the mode is already current, SetMode is skipped and the files already listed stay. A
    // different mode empties the list first.
    if (!mode->isChecked())
        SetMode(mode);
    QStringList files;
    for (int i : thumbnails.SelectedIndices) {
        // Indices outside the thumbnail list are skipped.
        if (i >= 0 && i < thumbnails.Count())
            files.append(thumbnails.Items[std::size_t(i)]->FileName);
    }
    AddFiles(files);
}

void TfrmBatch::PrepareIconsFromImages(const TThumbail& thumbnails)
{
    Prepare(rbIconImage, thumbnails);
}

void TfrmBatch::PrepareImagesFromIcons(const TThumbail& thumbnails)
{
    Prepare(rbImageIcon, thumbnails);
}

QString TfrmBatch::LoadImageFile(TmyImagePal& image, const QString& fileName)
{
    // Forwards to the free function of the same name.
    return glimt::LoadImageFile(image, fileName);
}

glimt::TBatchJob TfrmBatch::Job() const
{
    glimt::TBatchJob job;
    job.Mode = m_mode;
    job.Files = Files();
    job.OutputFolder = edtDir->text();
    // The combo holds bare extensions, so "png" becomes ".png".
    job.OutputExtension = QLatin1Char('.') + cmbOutput->currentText();
    bool checked[3][5];
    // Copies the check boxes into a plain table in the row and column order set in the
    // constructor, for CheckedFormats.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 5; ++col)
            checked[row][col] = Formats[row][col]->isChecked();
    job.Formats = glimt::CheckedFormats(checked);
    // Compression comes from the program's options, not from this dialog.
    job.Compress = Options().Compress;
    return job;
}

// ---------------------------------------------------------------------------------------------
// The log

void TfrmBatch::AddLine(const QString& text, const QColor& color)
{
    QTextCursor cursor(reResult->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(color);
    // A new block is started only after existing text, so the log's first line has no empty line
    // above it.
    if (!reResult->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text, format);
    // Moving the view's cursor to the end and making it visible scrolls the log to each new line.
    reResult->setTextCursor(cursor);
    reResult->ensureCursorVisible();
}

void TfrmBatch::LogSuccess(const QString& name, const QString& reason)
{
    // Results are indented six spaces under the Processing line of their file.
    AddLine(QStringLiteral("      ") + Msg("msgSuccess", "Success: ") + name + QStringLiteral(" - ") + reason,
            palette().color(QPalette::WindowText));
}

void TfrmBatch::LogWarning(const QString& name, const QString& reason)
{
    AddLine(QStringLiteral("      ") + Msg("msgWarning", "Warning: ") + name + QStringLiteral(" - ") + reason, Qt::blue);
}

void TfrmBatch::LogError(const QString& name, const QString& reason)
{
    AddLine(QStringLiteral("      ") + Msg("msgError", "Error: ") + name + QStringLiteral(" - ") + reason, Qt::red);
}

void TfrmBatch::LogProcessing(const QString& counter, const QString& file)
{
    // The empty line separates each file's entries from the previous file's.
    AddLine(QString(), palette().color(QPalette::WindowText));
    AddLine(counter + Msg("msgProcessing", "- Processing: ") + file + QStringLiteral(" ..."),
            palette().color(QPalette::WindowText));
}

void TfrmBatch::LogMessage(const QString& text)
{
    // The empty line sets the closing message apart from the last file's entries.
    AddLine(QString(), Qt::blue);
    AddLine(text, Qt::blue);
}

void TfrmBatch::StepProgress()
{
    // Adds one to the value within the range set in btnOKClick.
    ProgressBar1->setValue(ProgressBar1->value() + 1);
}

void TfrmBatch::ProcessMessages()
{
    // Handles pending events, such as a Stop click, repaints and the log's scrolling, while
    // RunBatch holds the thread.
    QCoreApplication::processEvents();
}
