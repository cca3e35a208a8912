#pragma once

#include <QUrl>
#include <QWidget>

#include <memory>

namespace Ui {
class frm_Help;
}

// The program's own help window: the pages Help.chm is built from, with their contents list,
// for desktops that have no program for .chm files.
class frm_Help : public QWidget {
    Q_OBJECT
public:
    // `pages`: the folder (or resource folder) holding the pages and their contents file.
    explicit frm_Help(const QString& pages, QWidget* parent = nullptr);
    ~frm_Help() override;

    // Shows the help window (one for the program) at the page, brought to the front; nullptr
    // when the page is not there.
    static frm_Help* ShowTopic(const QString& pages, const QString& page);

    // The page shown, relative to the pages' folder (such as "jobs.html").
    QString currentPage() const;

private:
    bool open(const QString& page);
    void loadContents();
    void onSourceChanged(const QUrl& source);

    std::unique_ptr<Ui::frm_Help> ui;
    QString pages_;
};
