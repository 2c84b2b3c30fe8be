// Start-up with the explorer shown on a folder of 5,000 icons and pictures: from creating the
// main window to its first paint, to the folder tree showing the folder, and to the folder's
// files listed.
//
// The explorer starts in the home folder: HOME is set to a folder the benchmark writes (or to
// $GLIMT_EXPLORER_FOLDER, written there when empty and kept, for trying the program on it).
#include "editor/thumbnail.h"
#include "engine/BmpCodec.h"
#include "engine/GifCodec.h"
#include "engine/JpegCodec.h"
#include "engine/PngCodec.h"
#include "engine/Settings.h"
#include "shell/formExplorer.h"
#include "shell/formMain.h"
#include "tests/support/IcoBuilder.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFiles = 5000;
constexpr int kSubfolders = 3;

TmyImage Picture(int side)
{
    TmyImage image(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.Pixel(x, y) = TmyPixel{std::uint8_t(x * 16), std::uint8_t(y * 16), 128, 255};
    return image;
}

// kFiles small files, a fifth each .ico, .png, .bmp, .jpg and .gif, and kSubfolders folders.
void WriteFolder(const QString& folder)
{
    QDir().mkpath(folder);
    const TmyImage picture = Picture(16);
    glimt::test::DibSpec dib;
    dib.Width = dib.Height = 16;
    dib.Colors.assign(256, TmyPixel{10, 200, 30, 255});
    glimt::test::IcoBuilder ico;
    ico.AddDib(dib);
    std::vector<std::uint8_t> indices(256);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint8_t(i % 4);
    const std::vector<TmyPixel> colors = {TmyPixel{0, 0, 0, 255}, TmyPixel{255, 0, 0, 255}, TmyPixel{0, 255, 0, 255},
                                          TmyPixel{0, 0, 255, 255}};
    const std::pair<const char*, QByteArray> kinds[] = {
        {"ico", ico.Build()},
        {"png", glimt::EncodePng(picture)},
        {"bmp", glimt::EncodeBmp(picture, 24)},
        {"jpg", glimt::EncodeJpeg(picture)},
        {"gif", glimt::EncodeGif(16, 16, indices, colors, -1)},
    };
    for (int i = 0; i < kFiles; ++i) {
        const auto& [extension, bytes] = kinds[i % 5];
        const QString name = QStringLiteral("picture%1.%2").arg(i, 4, 10, QLatin1Char('0')).arg(QLatin1String(extension));
        QFile f(folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    for (int i = 0; i < kSubfolders; ++i)
        QDir().mkpath(QStringLiteral("%1/folder%2").arg(folder).arg(i));
}

QString g_folder;

bool TreeReady(TfrmExplorer* explorer)
{
    const QAbstractItemModel* model = explorer->stTree->model();
    return model && explorer->CurrentPath() == g_folder
        && model->rowCount(explorer->stTree->currentIndex()) == kSubfolders;
}

// Notes, from every event the program serves (also those served while it lists the folder),
// when the main window is first painted, when the tree first shows the folder, and when the
// folder's files are all listed.
class Moments : public QObject {
public:
    Moments(TfrmMain* window, const QElapsedTimer& clock) : m_window(window), m_clock(clock)
    {
        qApp->installEventFilter(this);
    }
    ~Moments() override { qApp->removeEventFilter(this); }
    qint64 painted = -1, tree = -1, listed = -1;

    void Check()
    {
        TfrmExplorer* explorer = m_window->ExplorerWindow();
        if (tree < 0 && TreeReady(explorer))
            tree = m_clock.nsecsElapsed();
        if (listed < 0 && explorer->Thumbnails->Count() == kFiles)
            listed = m_clock.nsecsElapsed();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (painted < 0 && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window)
            painted = m_clock.nsecsElapsed();
        if (!m_checking) {
            m_checking = true;
            Check();
            m_checking = false;
        }
        return false;
    }

private:
    TfrmMain* m_window;
    const QElapsedTimer& m_clock;
    bool m_checking = false;
};

void BM_StartUpWithTheExplorerOnAFolderOf5000Files(benchmark::State& state)
{
    double paintMs = 0, treeMs = 0, listedMs = 0;
    int runs = 0;
    for (auto _ : state) {
        Options() = TOptions();
        Options().MainMaximized = false;
        Options().MainWidth = 1000;
        Options().MainHeight = 700;
        Options().ExplorerVisible = true;
        QElapsedTimer clock;
        clock.start();
        auto window = std::make_unique<TfrmMain>();
        Moments moments(window.get(), clock);
        window->show();
        while ((moments.painted < 0 || moments.tree < 0 || moments.listed < 0) && clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            moments.Check();
        }
        const qint64 paint = moments.painted, tree = moments.tree, listed = moments.listed;
        if (paint < 0 || tree < 0 || listed < 0) {
            state.SkipWithError("the window did not paint, or the folder was not shown, within 120 s");
            break;
        }
        state.SetIterationTime(double(paint) / 1e9);
        paintMs += double(paint) / 1e6;
        treeMs += double(tree) / 1e6;
        listedMs += double(listed) / 1e6;
        ++runs;
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (runs > 0) {
        state.counters["first_paint_ms"] = paintMs / runs;
        state.counters["tree_ready_ms"] = treeMs / runs;
        state.counters["listed_ms"] = listedMs / runs;
    }
}
BENCHMARK(BM_StartUpWithTheExplorerOnAFolderOf5000Files)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    std::unique_ptr<QTemporaryDir> scratch;
    g_folder = qEnvironmentVariable("GLIMT_EXPLORER_FOLDER");
    if (g_folder.isEmpty()) {
        scratch = std::make_unique<QTemporaryDir>();
        g_folder = scratch->filePath(QStringLiteral("pictures"));
    }
    g_folder = QDir::cleanPath(QDir(g_folder).absolutePath());
    if (QDir(g_folder).isEmpty())
        WriteFolder(g_folder);
    qputenv("HOME", QFile::encodeName(g_folder));
    // The settings and the data folder are the benchmark's own.
    const QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    std::printf("Folder: %s\n", qPrintable(g_folder));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
