// How long the tray menu takes to open (the click handled, the menu shown and painted) while a
// large backup is being copied, against the same with no copy, in one run. The copy runs as the
// program runs it: through the backup queue, its progress bound to a progress bar.
//
// Usage: bench_jobs_tray [--size MiB] [--samples N] [--dir folder]     (default 2048 MiB, 15)
// Runs offscreen unless QT_QPA_PLATFORM names another platform: what is measured is how long the
// user-interface thread takes to get to the click, not the display server.
#include "BenchSource.h"

#include "backup/jobs/BackupQueue.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using qv::bench::makeSource;

namespace {

// Notes when the menu has been painted.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Time from the click's arrival in the event queue until the menu is painted, in ms.
double openMenu(QMenu& menu, PaintWatch& watch) {
    QElapsedTimer timer;
    timer.start();
    watch.painted = false;
    // Posted like the click the notification area forwards; handled when the loop gets to it.
    QTimer::singleShot(0, &menu, [&menu] { menu.popup(QPoint(200, 10)); });
    // A platform that never paints the menu (no window manager to grant the grab) ends the
    // sample after 10 s instead of hanging.
    QTimer wake;
    wake.start(100);
    while (!watch.painted && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = timer.nsecsElapsed() / 1e6;
    menu.hide();
    return ms;
}

void print(const char* what, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::printf("%-34s %3zu samples: median %7.2f ms, min %7.2f, max %7.2f\n", what, v.size(),
                v[v.size() / 2], v.front(), v.back());
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes about raising and grabbing are not figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    QTemporaryDir registry;
    if (qEnvironmentVariableIsEmpty("QV_REGISTRY_DIR"))
        qputenv("QV_REGISTRY_DIR", QFile::encodeName(registry.path()));
    qint64 sizeMiB = 2048;
    int samples = 15;
    QString dirArg;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--size"))
            sizeMiB = args[i + 1].toLongLong();
        else if (args[i] == QLatin1String("--samples"))
            samples = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--dir"))
            dirArg = args[i + 1];
    }
    QTemporaryDir temp(dirArg.isEmpty() ? QDir::tempPath() + "/qvbench-XXXXXX"
                                        : dirArg + "/qvbench-XXXXXX");
    const QString source = temp.filePath("source.bin");
    if (!temp.isValid() || !makeSource(source, sizeMiB << 20))
        return 1;

    QMenu menu;
    for (const char* entry :
         {"关于", "帮助", "-", "备份设置", "修改登录密码", "新增", "-", "退出"}) {
        if (QByteArray(entry) == "-")
            menu.addSeparator();
        else
            menu.addAction(QString::fromUtf8(entry));
    }
    PaintWatch watch;
    menu.installEventFilter(&watch);
    QProgressBar bar;
    bar.setRange(0, 100);
    bar.show();
    openMenu(menu, watch); // the first opening creates the window

    std::vector<double> idle;
    for (int i = 0; i < samples; ++i) {
        idle.push_back(openMenu(menu, watch));
        spin(100);
    }

    qv::BackupQueue queue;
    QObject::connect(&queue, &qv::BackupQueue::progressChanged, &bar,
                     [&bar](const qv::BackupRun&, int percent) { bar.setValue(percent); });
    bool done = false;
    QObject::connect(&queue, &qv::BackupQueue::runFinished, &app, [&](const qv::BackupRun& run) {
        done = true;
        if (!run.ok)
            std::fprintf(stderr, "%s\n", qPrintable(run.error));
    });
    qv::BackupRun run;
    run.jobNumber = 1;
    run.fileName = QStringLiteral("source.bin");
    run.source = source;
    run.target = temp.filePath("target.bin");
    QElapsedTimer copyTimer;
    copyTimer.start();
    queue.enqueue(run);
    while (!queue.contains(1) || bar.value() < 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::vector<double> busy;
    while (!done && int(busy.size()) < samples) {
        busy.push_back(openMenu(menu, watch));
        spin(100);
    }
    const int lastPercent = bar.value();
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    std::printf("tray menu open, %lld MiB copy through the queue (%s)\n", sizeMiB,
                qPrintable(QGuiApplication::platformName()));
    print("no copy running", idle);
    print("while the copy runs", busy);
    std::sort(idle.begin(), idle.end());
    std::sort(busy.begin(), busy.end());
    std::printf(
        "ratio of medians: %.2fx; samples taken up to %d%% of the copy, which took %.1f s\n",
        busy[busy.size() / 2] / idle[idle.size() / 2], lastPercent, copyTimer.nsecsElapsed() / 1e9);
    return 0;
}
