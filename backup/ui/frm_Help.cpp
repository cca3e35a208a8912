/*
 * The built-in help viewer shows HTML pages from a folder or resource folder in a QTextBrowser,
 * with a contents list parsed from that folder's Help.hhc. ShowTopic keeps a single window,
 * reusing it for the same pages folder and replacing it when the folder differs, then opens the
 * requested page. Contents clicks, the home button and the browser's own links all end in a source
 * change. onSourceChanged then selects the matching contents row and updates the title.
 */
#include "backup/ui/frm_Help.h"

#include "backup/ui/WindowCommon.h"
#include "ui_frm_Help.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kStartPage = QStringLiteral("index.html");

// A resource path becomes a qrc URL, a plain path a file URL. For example, ":/help" with
// "jobs.html" gives "qrc:/help/jobs.html".
QUrl pageUrl(const QString& pages, const QString& page) {
    const QString path = QDir(pages).filePath(page);
    if (path.startsWith(QLatin1Char(':')))
        return QUrl(QStringLiteral("qrc") + path);
    return QUrl::fromLocalFile(path);
}

} // namespace

frm_Help::frm_Help(const QString& pages, QWidget* parent)
    : QWidget(parent, Qt::Window), ui(std::make_unique<Ui::frm_Help>()), pages_(pages) {
    ui->setupUi(this);
    setWindowIcon(qv::ApplicationIcon());
    // Only the browser pane grows when the window is resized; 200/600 is the starting split.
    ui->Splitter->setStretchFactor(1, 1);
    ui->Splitter->setSizes({200, 600});
    connect(ui->Back, &QPushButton::clicked, ui->Browser, &QTextBrowser::backward);
    connect(ui->Browser, &QTextBrowser::backwardAvailable, ui->Back, &QWidget::setEnabled);
    connect(ui->Home, &QPushButton::clicked, this, [this] { open(kStartPage); });
    connect(ui->Browser, &QTextBrowser::sourceChanged, this, &frm_Help::onSourceChanged);
    // Both activation and a single click open the entry; open() does not set the page again when
    // it is already shown.
    connect(ui->Contents, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { open(item->data(Qt::UserRole).toString()); });
    connect(ui->Contents, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { open(item->data(Qt::UserRole).toString()); });
    ui->Back->setEnabled(false);
    loadContents();
    qv::ApplyWindowColours(this);
}

frm_Help::~frm_Help() = default;

frm_Help* frm_Help::ShowTopic(const QString& pages, const QString& page) {
    // A missing page returns null before any window is looked up or created, and ShowWindowHelp
    // takes that as a failure.
    if (!QFileInfo(QDir(pages).filePath(page)).isFile())
        return nullptr;
    auto* window = qobject_cast<frm_Help*>(qv::FindWindow(QStringLiteral("frm_Help")));
    // A window showing a different pages folder is closed and a new one built, because its
    // contents list was read from the old folder.
    if (window && window->pages_ != pages) {
        window->close();
        window = nullptr;
    }
    if (!window) {
        window = new frm_Help(pages);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->open(page);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

bool frm_Help::open(const QString& page) {
    if (!QFileInfo(QDir(pages_).filePath(page)).isFile())
        return false;
    // Returns true without setting the source again when the page is already shown. The validity
    // check covers the start, when no source has been set yet.
    if (ui->Browser->source().isValid() && currentPage() == page)
        return true;
    ui->Browser->setSource(pageUrl(pages_, page));
    return true;
}

QString frm_Help::currentPage() const {
    // Only the file name of the URL path is kept, so a page in a subfolder is reported without its
    // folder.
    return QFileInfo(ui->Browser->source().path()).fileName();
}

void frm_Help::loadContents() {
    // The same contents file the compiled help is built with.
    QFile file(QDir(pages_).filePath(QStringLiteral("Help.hhc")));
    // Without a readable contents file, the list stays empty but the pages still open.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Each entry is a Name param followed directly by a Local param, matched case-insensitively;
    // capture 1 is the shown title and capture 2 the page. A Name "Jobs" followed by a Local
    // "jobs.html" adds "Jobs", which opens jobs.html.
    static const QRegularExpression entry(
        QStringLiteral(R"re(<param\s+name="Name"\s+value="([^"]*)"\s*>\s*)re"
                       R"re(<param\s+name="Local"\s+value="([^"]*)"\s*>)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromUtf8(file.readAll());
    for (auto it = entry.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        auto* item = new QListWidgetItem(match.captured(1), ui->Contents);
        item->setData(Qt::UserRole, match.captured(2));
    }
}

void frm_Help::onSourceChanged(const QUrl& source) {
    // The contents list follows the page, links included.
    const QString page = QFileInfo(source.path()).fileName();
    // The first row whose page matches is selected; when none matches, the selection stays as it
    // was.
    for (int i = 0; i < ui->Contents->count(); ++i) {
        if (ui->Contents->item(i)->data(Qt::UserRole).toString() == page) {
            ui->Contents->setCurrentRow(i);
            break;
        }
    }
    // documentTitle is the loaded page's HTML title; an untitled page leaves the bare window
    // title.
    const QString title = ui->Browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QStringLiteral("Quorvel 帮助")
                                   : QStringLiteral("Quorvel 帮助 - ") + title);
}
