/*
 * Builds the About dialog and the system facts it shows. Plain functions turn the OS release file,
 * the kernel name and the total RAM into display text. The dialog builds its labels once in the
 * constructor and fills them on each showing: showEvent calls FormShow for the fixed texts, then
 * FormActivate for the memory and OS lines, and only then hands on to QDialog.
 */
#include "shell/About.h"

#include "editor/DialogParts.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace glimt {

const QString& HomePageAddress()
{
    // The same static object is returned on every call. When it is empty, FormShow clears both
    // home-page labels.
    static const QString address;
    return address;
}

QString MemorySizeText(std::uint64_t totalBytes, const QLocale& locale)
{
    // A right shift by 10 gives whole kilobytes and drops any remainder. For example, 8589934592
    // bytes gives 8388608, which shows as "8,388,608 KB" in an English locale. A total below 1024
    // bytes, including the 0 of a failed query, leaves the digits out and returns only " KB".
    const std::uint64_t kb = totalBytes >> 10;
    const QString digits = kb == 0 ? QString() : locale.toString(qulonglong(kb));
    return digits + QStringLiteral(" KB");
}

QString OsVersionText(const QString& osRelease, const QString& kernelName, const QString& kernelRelease)
{
    QString pretty, name, version;
    for (const QString& line : osRelease.split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // This skips lines with no '=' and lines that start with '=', since neither has a key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        QString value = line.mid(eq + 1).trimmed();
        // One pair of matching outer quotes, double or single, is stripped. A lone quote character
        // is kept.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        // A key that appears more than once keeps the value of its last line.
        if (key == QLatin1String("PRETTY_NAME"))
            pretty = value;
        else if (key == QLatin1String("NAME"))
            name = value;
        else if (key == QLatin1String("VERSION"))
            version = value;
    }
    // Without PRETTY_NAME, NAME=Foo and VERSION=2 give "Foo 2". With neither key, trimming leaves
    // this empty.
    if (pretty.isEmpty())
        pretty = (name + QLatin1Char(' ') + version).trimmed();
    const QString kernel = (kernelName + QLatin1Char(' ') + kernelRelease).trimmed();
    if (pretty.isEmpty())
        return kernel;
    // For example, "Foo 2" with kernel "Linux 6.1" gives "Foo 2 (Linux 6.1)". With no OS name it
    // gives the kernel text alone, and with neither it gives an empty string.
    return kernel.isEmpty() ? pretty : pretty + QStringLiteral(" (") + kernel + QLatin1Char(')');
}

std::uint64_t TotalPhysicalMemory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes. A mem_unit of 0 is treated as 1.
    return std::uint64_t(info.totalram) * std::uint64_t(info.mem_unit ? info.mem_unit : 1);
}

QString RunningOsVersion()
{
    QString osRelease;
    // The first of the two files that opens is used. If neither opens, osRelease stays empty and
    // only the kernel text can appear.
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        QFile f(QString::fromLatin1(path));
        // A small text file; anything longer is not read past its first 64 KB.
        if (f.open(QIODevice::ReadOnly)) {
            osRelease = QString::fromUtf8(f.read(64 * 1024));
            break;
        }
    }
    struct utsname u {};
    // When uname fails, the kernel parts are passed empty, so only the OS release text is shown.
    if (uname(&u) != 0)
        return OsVersionText(osRelease, QString(), QString());
    return OsVersionText(osRelease, QString::fromLocal8Bit(u.sysname), QString::fromLocal8Bit(u.release));
}

} // namespace glimt

namespace {

QLabel* MakeLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // At least the designed 394 x 318, wider for a long system name or translated text.
    QVBoxLayout* outer = glimt::MakeDialogLayout(this, nullptr, QSize(394, 318));
    outer->setContentsMargins(0, 0, 0, 8);

    // This is the coloured header band, with white text on a fixed blue background.
    auto* Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setMinimumHeight(48);
    Panel3->setAutoFillBackground(true);
    QPalette headerPalette = Panel3->palette();
    headerPalette.setColor(QPalette::Window, QColor(0x2b, 0x57, 0x9a));
    headerPalette.setColor(QPalette::WindowText, Qt::white);
    Panel3->setPalette(headerPalette);
    auto* header = new QHBoxLayout(Panel3);
    Image4 = MakeLabel(Panel3, "Image4");
    Image4->setText(QStringLiteral("Glimt"));
    QFont big = Image4->font();
    big.setPointSize(big.pointSize() + 8);
    big.setBold(true);
    Image4->setFont(big);
    header->addWidget(Image4);
    header->addStretch(1);
    QLabel* title = MakeLabel(Panel3, "Label1");
    title->setText(QStringLiteral("About"));
    header->addWidget(title);
    outer->addWidget(Panel3);

    auto* white = new QWidget(this);
    white->setObjectName(QStringLiteral("Panel1"));
    white->setAutoFillBackground(true);
    QPalette whitePalette = white->palette();
    whitePalette.setColor(QPalette::Window, Qt::white);
    white->setPalette(whitePalette);
    auto* texts = new QVBoxLayout(white);
    lblVersion = MakeLabel(white, "lblVersion");
    lblSecond = MakeLabel(white, "lblSecond");
    lblFreeware = MakeLabel(white, "lblFreeware");
    lblHomepage = MakeLabel(white, "lblHomepage");
    lblAddress = MakeLabel(white, "lblAddress");
    QFont bold = lblVersion->font();
    bold.setBold(true);
    lblVersion->setFont(bold);
    for (QLabel* l : {lblVersion, lblSecond, lblFreeware, lblHomepage, lblAddress})
        texts->addWidget(l);
    lblAddress->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // The link text is never opened here. Every action named actHomepage on the parent widget is
    // triggered, and with no parent nothing happens.
    connect(lblAddress, &QLabel::linkActivated, this, [this] {
        // The main window's home-page command opens it.
        if (QWidget* main = parentWidget())
            for (QAction* a : main->actions())
                if (a->objectName() == QLatin1String("actHomepage"))
                    a->trigger();
    });
    texts->addStretch(1);
    outer->addWidget(white, 1);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);

    auto* bottom = new QGridLayout;
    bottom->setContentsMargins(10, 0, 10, 0);
    lblOS = MakeLabel(this, "lblOS");
    lblMem = MakeLabel(this, "lblMem");
    lblMem->setText(QStringLiteral("Memory Available to Windows:"));
    lblSize = MakeLabel(this, "lblSize");
    btnOK = glimt::MakeDialogButton(this, "btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    // The OS line spans three columns, and the memory caption and value share the row below it.
    bottom->addWidget(lblOS, 0, 0, 1, 3);
    // lblSize sits 5 pixels after the end of lblMem, however long its translated text is.
    bottom->addWidget(lblMem, 1, 0);
    bottom->addWidget(lblSize, 1, 1);
    bottom->setHorizontalSpacing(5);
    // Column 1 takes all spare width, which keeps lblSize next to lblMem instead of spread across
    // the row.
    bottom->setColumnStretch(1, 1);
    outer->addLayout(bottom);
    // OK stays in view when a small screen scrolls the rest.
    glimt::AddButtonRow(outer, {btnOK})->setContentsMargins(10, 0, 10, 0);
}

void TfrmAbout::FormShow()
{
    lblVersion->setText(QStringLiteral("Glimt 0.1"));
    lblSecond->setText(QStringLiteral("Icon and cursor editor"));
    lblFreeware->setText(QStringLiteral("This program is free software."));
    const QString& address = glimt::HomePageAddress();
    lblHomepage->setText(address.isEmpty() ? QString() : QStringLiteral("Home page:"));
    // The address is HTML-escaped before it is placed in both the href and the visible link text.
    lblAddress->setText(address.isEmpty()
                            ? QString()
                            : QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()));
}

void TfrmAbout::FormActivate()
{
    // Memory and OS are queried again each time the dialog is shown, not cached.
    lblSize->setText(glimt::MemorySizeText(glimt::TotalPhysicalMemory(), QLocale()));
    lblOS->setText(glimt::RunningOsVersion());
}

void TfrmAbout::showEvent(QShowEvent* event)
{
    // Both fill steps run before QDialog::showEvent, so the labels already hold their texts when
    // the base show handling runs.
    FormShow();
    FormActivate();
    QDialog::showEvent(event);
}
