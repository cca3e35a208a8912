// qvwindowpreview <window> [progress]: shows frm_Main (with "progress", its copy progress frame
// at 40 %), frm_Add, frm_Modify, frm_Enter, frm_pwdModify or
// frm_About the way the program shows it, over a copy of the program folder's job database
// holding a few sample jobs, so that nothing of the user's is touched.
#include "backup/data/JobDatabase.h"
#include "backup/jobs/JobTable.h"
#include "backup/ui/WindowCommon.h"
#include "backup/ui/frm_About.h"
#include "backup/ui/frm_Add.h"
#include "backup/ui/frm_Enter.h"
#include "backup/ui/frm_Main.h"
#include "backup/ui/frm_Modify.h"
#include "backup/ui/frm_pwdModify.h"
#include "platform/jet/Connection.h"
#include "platform/jet/JetError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Reaches the database through GetConnectionString, so it must run after SetProgramFolder has
// pointed at the scratch copy.
void addSampleJobs() {
    qv::jet::Connection db = qv::jet::Connection::open(qv::GetConnectionString());
    const struct {
        const char* name;
        const char* path;
        const char* backup;
        double minutes;
        bool overwrite;
    } jobs[] = {
        {"季度报表.xls", "/home/user/文档/财务/季度报表.xls", "/mnt/备份/财务/季度报表.xls", 30,
         true},
        {"合同草稿.doc", "/home/user/文档/合同草稿.doc", "/mnt/备份/合同草稿.doc", 120, false},
        {"QvBackupDatabase.mdb", "/opt/quorvel/QvBackupDatabase.mdb", "/mnt/备份/数据库.mdb", 1440,
         false},
    };
    for (const auto& job : jobs) {
        const QString path = QString::fromUtf8(job.path);
        const QString backup = QString::fromUtf8(job.backup);
        // The fourth value is the backup's last path part. For "/mnt/备份/数据库.mdb" that is
        // "数据库.mdb"; a path with no slash gives lastIndexOf -1, so the whole string is used.
        db.execute(qv::JobTable::insertSql(QString::fromUtf8(job.name), path,
                                           backup.mid(backup.lastIndexOf('/') + 1), backup,
                                           job.minutes, job.overwrite));
    }
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // With no argument the main window is previewed.
    const QString window = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("frm_Main");
    const QString shipped = QDir(QCoreApplication::applicationDirPath())
                                .filePath(QStringLiteral("QvBackupDatabase.mdb"));
    // The temporary folder is removed when main returns, taking the copied database and sample
    // jobs with it.
    QTemporaryDir scratch;
    if (!scratch.isValid() ||
        !QFile::copy(shipped, scratch.filePath(QStringLiteral("QvBackupDatabase.mdb")))) {
        std::fprintf(stderr, "no job database to copy at %s\n", qPrintable(shipped));
        return 1;
    }
    // From here on, every connection string resolves to the scratch copy.
    qv::SetProgramFolder(scratch.path());
    try {
        // A zero-length password field is allowed before the samples go in. A failure at either
        // step ends with code 1 and shows the engine's description.
        qv::jet::Connection::open(qv::GetConnectionString())
            .setAllowZeroLength(QStringLiteral("Table_System"), QStringLiteral("密码"), true);
        addSampleJobs();
    } catch (const qv::jet::JetError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.description()));
        return 1;
    }

    app.setQuitOnLastWindowClosed(true);
    // The main window is always created, because frm_Add and frm_Modify are opened with it as
    // their parent.
    auto* main = new frm_Main;
    main->setAttribute(Qt::WA_DeleteOnClose);
    qv::ExitingFlag = qv::ExitingFlagExiting; // closing a window here ends the preview
    QWidget* shown = main;
    if (window == QLatin1String("frm_Main")) {
        main->show();
        if (argc > 2 && QLatin1String(argv[2]) == QLatin1String("progress")) {
            main->findChild<QLabel*>(QStringLiteral("lblG"))
                ->setText(QStringLiteral("正在进行数据备份。。。"));
            main->findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->setValue(40);
            main->findChild<QFrame*>(QStringLiteral("Frame1"))->show();
        }
    } else if (window == QLatin1String("frm_Add")) {
        shown = frm_Add::ShowModal(main);
    } else if (window == QLatin1String("frm_Modify")) {
        qv::CurrentRecordId = 1;
        shown = frm_Modify::ShowModal(main);
    } else if (window == QLatin1String("frm_Enter")) {
        shown = frm_Enter::ShowLogin();
    } else if (window == QLatin1String("frm_pwdModify")) {
        shown = frm_pwdModify::ShowModal(nullptr);
    } else if (window == QLatin1String("frm_About")) {
        shown = frm_About::ShowModal(nullptr);
    } else {
        std::fprintf(stderr, "unknown window %s\n", qPrintable(window));
        return 2;
    }
    // Every previewed window is placed at the same spot; for frm_Main, shown is still the main
    // window.
    shown->move(40, 40);
    return app.exec();
}
