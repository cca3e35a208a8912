#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class frm_About;
}

// The about window: the program's picture, its name and its version.
class frm_About : public QDialog {
    Q_OBJECT
public:
    explicit frm_About(QWidget* owner = nullptr);
    ~frm_About() override;

    // "版本：" and the three numbers as plain decimals.
    static QString VersionLine(int major, int minor, int revision);

    // Opens a new about window modally over the owner without waiting for it; the window
    // deletes itself when closed.
    static frm_About* ShowModal(QWidget* owner);

private:
    std::unique_ptr<Ui::frm_About> ui;
};
