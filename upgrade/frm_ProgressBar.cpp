#include "upgrade/frm_ProgressBar.h"

#include "platform/com/ModuleState.h"
#include "script/ScriptUnit.h"
#include "ui_frm_ProgressBar.h"
#include "upgrade/UpgradeConnection.h"
#include "upgrade/UpgradeV21ToV22.h"
#include "upgrade/VersionText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>
#include <QWindow>

namespace qv::korrinth {

namespace {

frm_ProgressBar* g_instance = nullptr;

// The one step this library knows; the version it starts from and the one it produces.
const QString kLayout21 = QStringLiteral("2.1");
const QString kLayout22 = QStringLiteral("2.2");

// A run usually ends within a fraction of a second: the window is given at most this long to be
// mapped and painted, and stays up that long so it reads as a message rather than a flicker.
constexpr qint64 kOnScreenMs = 300;

// Whether a window shown here ever reaches a screen that waiting for it would help. Offscreen
// hosts (tests, forked children) have none, and must never block on one.
bool hasRealScreen() {
    const QString name = QGuiApplication::platformName();
    return !name.isEmpty() && name != QLatin1String("offscreen") &&
           name != QLatin1String("minimal");
}

QString newerDatabaseWarning(const QString& software, const QString& database) {
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("警告：当前软件版本(V") + software + QStringLiteral(")低于数据库版本(V") +
           database + QStringLiteral(")") + crlf + crlf +
           QStringLiteral("为了避免错误，本软件数据库不兼容低于自身版本的软件版本！") + crlf +
           crlf + QStringLiteral("如需帮助，请与 Quorvel 技术支持联系：support@quorvel.org");
}

} // namespace

frm_ProgressBar::frm_ProgressBar(QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::frm_ProgressBar>()) {
    ui->setupUi(this);
    designText_ = ui->Lbl->text();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(25, 165, 250));
    setPalette(pal);
    setAutoFillBackground(true);
    ownerPid_ = QCoreApplication::applicationPid();
}

frm_ProgressBar::~frm_ProgressBar() {
    if (g_instance == this)
        g_instance = nullptr;
}

frm_ProgressBar* frm_ProgressBar::instance() {
    if (!g_instance) {
        g_instance = new frm_ProgressBar();
        // The window lives as long as the library: the library must not be unloaded under it.
        qv::com::thisModule().pin();
    }
    return g_instance;
}

bool frm_ProgressBar::hasInstance() {
    return g_instance != nullptr;
}

QLabel* frm_ProgressBar::label() const {
    return ui->Lbl;
}

QProgressBar* frm_ProgressBar::progressBar() const {
    return ui->ProgressBar1;
}

void frm_ProgressBar::setLabelText(const QString& simplifiedText) {
    ui->Lbl->setText(qv::script::ConvertScript(simplifiedText));
    // The run keeps the thread busy: nothing paints unless asked to.
    ui->Lbl->repaint();
}

void frm_ProgressBar::showForStep(bool resetBar) {
    // The bar is set before the window appears, so that a value left from an earlier run is
    // never what the user sees first.
    ui->ProgressBar1->setMinimum(0);
    ui->ProgressBar1->setMaximum(100);
    if (resetBar)
        ui->ProgressBar1->setValue(0);
    if (!isVisible()) {
        // The script may differ from the last run's: the texts are converted on each showing.
        setWindowTitle(qv::script::ConvertScript(QStringLiteral("Quorvel")));
        ui->Lbl->setText(qv::script::ConvertScript(designText_));
        show();
        waitUntilExposed();
    }
    // The run keeps the thread busy: nothing paints unless asked to.
    repaint();
}

void frm_ProgressBar::waitUntilExposed() {
    shownAt_.invalidate();
    // A forked copy shares the parent's display connection but not its event thread: it must not
    // wait on events it can never receive.
    if (!hasRealScreen() || QCoreApplication::applicationPid() != ownerPid_)
        return;
    shownAt_.start();
    // Painting before the window system has exposed the window puts nothing on screen, and the
    // run leaves no idle moment for the expose to arrive: only the window system's own events
    // are let through here (no input, timers or sockets), for a bounded time.
    QWindow* window = windowHandle();
    const QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents |
                                                 QEventLoop::ExcludeSocketNotifiers |
                                                 QEventLoop::X11ExcludeTimers;
    while (window && !window->isExposed() && shownAt_.elapsed() < kOnScreenMs) {
        QCoreApplication::processEvents(flags);
        if (!window->isExposed())
            QThread::msleep(2);
    }
}

void frm_ProgressBar::keepOnScreenBriefly() {
    if (!shownAt_.isValid() || !isVisible())
        return;
    const qint64 left = kOnScreenMs - shownAt_.elapsed();
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
    shownAt_.invalidate();
}

void frm_ProgressBar::endRun() {
    CloseUpgradeConnection();
    keepOnScreenBriefly();
    close();
}

bool frm_ProgressBar::RunDatabaseUpdate(QString& cnStr, QString& strVer, QString& strPath,
                                        QString& strPwd, qv::com::VbBool* BEnd) {
    strVer = strVer.trimmed();
    const std::optional<double> software = StrictNumber(strVer);
    if (!software) {
        endRun();
        return false;
    }
    if (cnStr.isEmpty() || *software == 0.0)
        return false;
    if (!OpenUpgradeConnection(cnStr)) {
        endRun();
        return false;
    }

    QString lastProduced;
    for (;;) {
        const QString dbVersion = NormaliseVersion(ReadDatabaseVersion());
        if (LeadingNumber(dbVersion) > LeadingNumber(strVer)) {
            QString text = newerDatabaseWarning(strVer, dbVersion);
            qv::script::ShowMessage(text, qv::script::kStyleWarning);
            if (BEnd)
                *BEnd = qv::com::kVbTrue;
            break;
        }
        if (dbVersion == strVer)
            break;

        showForStep(dbVersion != lastProduced);

        if (dbVersion == kLayout21) {
            // A step that reported success but reads back unchanged would loop for ever.
            if (lastProduced == kLayout22) {
                endRun();
                return false;
            }
            setLabelText(QStringLiteral("正在将V2.1版本数据库升级致V2.2版本，请稍候。。。。。。"));
            if (!UpgradeV21ToV22(ui->ProgressBar1, cnStr, strPath, strPwd)) {
                endRun();
                return false;
            }
            if (!WriteDatabaseVersion(kLayout22)) {
                endRun();
                return false;
            }
            SetUpgradeProgress(ui->ProgressBar1, 100);
            lastProduced = kLayout22;
            continue;
        }
        break;
    }
    endRun();
    return true;
}

} // namespace qv::korrinth
