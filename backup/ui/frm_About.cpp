/*
 * The about dialog shows the program picture, the name label in a bold CJK serif font and a
 * version line built from the QV_VERSION build macro, in a fixed-size window. ShowModal creates a
 * self-deleting, application-modal instance without blocking the caller.
 */
#include "backup/ui/frm_About.h"

#include "backup/ui/WindowCommon.h"
#include "ui_frm_About.h"

#include <QFont>
#include <QVersionNumber>

namespace {

QFont songTi(qreal points) {
    QFont font;
    // 宋体 where installed, otherwise a CJK serif face close to it.
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace

frm_About::frm_About(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      ui(std::make_unique<Ui::frm_About>()) {
    ui->setupUi(this);
    setFixedSize(357, 198);
    ui->Image1->setPixmap(qv::AboutPicture());
    ui->Lbl_0->setFont(songTi(14.25));
    ui->Lbl_1->setFont(songTi(9));

    // Missing parts read as 0. A version string "2.1" gives major 2, minor 1 and micro 0, shown as
    // "版本：2.1.0".
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(QV_VERSION));
    ui->Lbl_1->setText(
        VersionLine(version.majorVersion(), version.minorVersion(), version.microVersion()));
    qv::ApplyWindowColours(this);
}

frm_About::~frm_About() = default;

QString frm_About::VersionLine(int major, int minor, int revision) {
    return QStringLiteral("版本：%1.%2.%3").arg(major).arg(minor).arg(revision);
}

frm_About* frm_About::ShowModal(QWidget* owner) {
    auto* window = new frm_About(owner);
    // The returned pointer stays valid only until the window is closed.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::ApplicationModal);
    window->show();
    return window;
}
