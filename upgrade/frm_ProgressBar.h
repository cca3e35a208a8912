#pragma once

#include "platform/com/Com.h"

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class frm_ProgressBar;
}

namespace qv::korrinth {

// The small window that shows what an upgrade run is doing, and the driver of that run.
class frm_ProgressBar : public QWidget {
    Q_OBJECT

public:
    explicit frm_ProgressBar(QWidget* parent = nullptr);
    ~frm_ProgressBar() override;

    // The library's one window, created on first use and kept until the library unloads.
    static frm_ProgressBar* instance();
    // Whether the library has created its window yet (without creating it).
    static bool hasInstance();

    // One upgrade run: reads the database's layout version and runs the steps up to strVer
    // (trimmed in place). True when the run ended normally, false when it failed or did not
    // start. *BEnd becomes true when the database is newer than strVer.
    bool RunDatabaseUpdate(QString& cnStr, QString& strVer, QString& strPath, QString& strPwd,
                           qv::com::VbBool* BEnd);

    QLabel* label() const;
    QProgressBar* progressBar() const;

private:
    void showForStep(bool resetBar);
    void setLabelText(const QString& simplifiedText);
    void endRun();
    // Waits a short, bounded time for a newly shown window to be exposed, on a real screen.
    void waitUntilExposed();
    // Keeps a window that has just come up on screen until it has been seen.
    void keepOnScreenBriefly();

    std::unique_ptr<Ui::frm_ProgressBar> ui;
    QString designText_;
    QElapsedTimer shownAt_;
    qint64 ownerPid_ = 0;
};

} // namespace qv::korrinth
