/*
 * Gathers the state and helpers that every window shares: the global ExitingFlag, a set of
 * replaceable hooks kept in file-level variables, and the colouring pass that windows run at the
 * end of their setup. The hooks are unload handlers, the program end, the notification-icon query,
 * the help opener, the help file and the pages folder. ExitProgram drives the shutdown. It sets
 * the flag, then unloads each named window either through its registered handler or by closing
 * every top-level widget with that objectName, and finally calls the program-end hook or queues a
 * quit. ShowWindowHelp tries the external help file first, then the built-in help window, then
 * shows a message. Resources are registered lazily, once, by the first caller that needs them.
 */
#include "backup/ui/WindowCommon.h"

#include "backup/ui/DesktopHandler.h"
#include "backup/ui/frm_Help.h"
#include "platform/ui/DialogService.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTimer>

// Resources of a static library are registered by hand, once, outside any namespace.
static void registerImages() {
    // The lambda runs on the first call only, because a function-local static is initialised once;
    // later calls find it already set, so Q_INIT_RESOURCE never repeats.
    static const bool done = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    Q_UNUSED(done)
}

// The same once-only pattern for the help pages, reached only when no pages folder has been set.
static void registerHelpPages() {
    static const bool done = [] {
        Q_INIT_RESOURCE(help);
        return true;
    }();
    Q_UNUSED(done)
}

namespace qv {

qint16 ExitingFlag = 0;

namespace {

// The face colour is for windows, buttons and frames; the other colours are used only for grids,
// their header cells and their selection.
const QColor kFaceColour(240, 252, 255);
const QColor kGridOutside(255, 255, 255);
const QColor kGridFixed(255, 224, 192);
const QColor kGridSelection(48, 162, 234);
const QColor kGridSelectionText(255, 255, 0);
const QColor kGridLines(255, 128, 0);

// These are filled by the Set... functions below. An empty value makes each user fall back to its
// default.
QString helpFile;
std::function<bool(const QUrl&)> helpOpener;
QString helpPages;
std::function<void()> programEnd;
std::function<bool()> notificationIconQuery;

// Keyed by window name and built on first use, so it exists before any registration, whatever the
// order of static initialisation.
QHash<QString, std::function<void()>>& unloadHandlers() {
    static QHash<QString, std::function<void()>> handlers;
    return handlers;
}

// Setting both the Window and Button roles covers plain widgets and buttons. Autofill makes the
// widget paint the Window colour itself instead of letting its parent show through.
void fillBackground(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(QPalette::Button, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// With autofill off and a transparent Window role, the label shows whatever its parent paints, so
// it takes the face colour of the window or frame it sits on.
void makeTransparent(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::transparent);
    label->setPalette(palette);
    label->setAutoFillBackground(false);
}

QString rgb(const QColor& c) {
    return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

// Cells keep the system Base and Text colours while the selection uses the fixed scheme. The
// Inactive highlight is set too, so the selection keeps its colours when the grid loses focus.
void colourGrid(QTableView* grid) {
    // The system colours, not whatever the window around the grid was given.
    const QPalette system = QApplication::palette();
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base, system.color(QPalette::Base));
    palette.setColor(QPalette::Window, kGridOutside);
    palette.setColor(QPalette::Text, system.color(QPalette::Text));
    palette.setColor(QPalette::Highlight, kGridSelection);
    palette.setColor(QPalette::HighlightedText, kGridSelectionText);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, kGridSelection);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, kGridSelectionText);
    palette.setColor(QPalette::ButtonText, system.color(QPalette::ButtonText));
    grid->setPalette(palette);
    grid->setShowGrid(true);
    grid->setGridStyle(Qt::SolidLine);
    // Grid line colour and the fixed cells are only reachable through the style sheet.
    grid->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: %1; selection-background-color: %2;"
                       " selection-color: %3; }"
                       "QHeaderView::section { background-color: %4; color: %5;"
                       " border: 0px; border-right: 1px solid %1; border-bottom: 1px solid %1;"
                       " padding: 2px 4px; }"
                       "QTableCornerButton::section { background-color: %4; border: 0px;"
                       " border-right: 1px solid %1; border-bottom: 1px solid %1; }")
            .arg(rgb(kGridLines), rgb(kGridSelection), rgb(kGridSelectionText), rgb(kGridFixed),
                 rgb(system.color(QPalette::ButtonText))));
}

// Walks the parents from the widget up to the window, without testing the window itself. Returns
// true when any of them is an item view, so editors and viewport children of views are left alone.
bool insideItemView(const QWidget* widget, const QWidget* window) {
    for (const QWidget* p = widget->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(p))
            return true;
    }
    return false;
}

// The exact metaObject comparison matches only plain QFrame objects, not its subclasses. QGroupBox
// goes through qobject_cast, so its subclasses match as well.
bool isPlainFrame(const QWidget* widget) {
    // Frames and picture boxes are plain QFrames here; labels and views derive from QFrame too
    // and have their own rows.
    return widget->metaObject() == &QFrame::staticMetaObject ||
           qobject_cast<const QGroupBox*>(widget);
}

// A registered handler replaces the default close. Any exception it throws is swallowed, so
// ExitProgram still unloads the windows that follow.
void unloadWindow(const QString& name) {
    const auto handler = unloadHandlers().value(name);
    if (handler) {
        try {
            handler();
        } catch (...) {
        }
        return;
    }
    // The matches are collected first and held as QPointer. Closing a window with WA_DeleteOnClose
    // can delete it, and a window deleted while an earlier one closes is then skipped as null.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name)
            windows << w;
    }
    for (const QPointer<QWidget>& w : windows) {
        if (w)
            w->close();
    }
}

} // namespace

QString ApplicationTitle() {
    return QStringLiteral("Quorvel");
}

// Only the space character is trimmed, at both ends. For "  a b\t " the result is "a b\t", and a
// text made only of spaces gives an empty string.
QString TrimBlanks(const QString& text) {
    int from = 0;
    int to = int(text.size());
    while (from < to && text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && text.at(to - 1) == QLatin1Char(' '))
        --to;
    return text.mid(from, to - from);
}

QIcon ApplicationIcon() {
    registerImages();
    QIcon icon;
    icon.addFile(QStringLiteral(":/images/icon32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/images/icon64.png"), QSize(64, 64));
    return icon;
}

QPixmap AboutPicture() {
    registerImages();
    return QPixmap(QStringLiteral(":/images/about.png"));
}

// Null is accepted and does nothing. Labels are tested before frames, so a QLabel, which is also a
// QFrame, is made transparent and never gets the face fill. The window itself is filled last.
bool ApplyWindowColours(QWidget* window) {
    if (!window)
        return true;
    const QList<QWidget*> controls = window->findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (insideItemView(control, window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(control))
            makeTransparent(label);
        else if (auto* grid = qobject_cast<QTableView*>(control))
            colourGrid(grid);
        else if (qobject_cast<QAbstractButton*>(control) || isPlainFrame(control))
            fillBackground(control, kFaceColour);
    }
    fillBackground(window, kFaceColour);
    return true;
}

// Returns the first top-level widget with that objectName, hidden ones included.
QWidget* FindWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name)
            return w;
    }
    return nullptr;
}

// The flag is set before any window closes. frm_Main's close handler then accepts the close
// instead of hiding, and frm_Enter's handler leaves the nonzero flag as it is.
bool ExitProgram() {
    ExitingFlag = ExitingFlagExiting;
    static const char* const order[] = {"frm_About",  "frm_Add",       "frm_Enter", "frm_Main",
                                        "frm_Modify", "frm_pwdModify", "frm_Tp"};
    for (const char* name : order)
        unloadWindow(QString::fromLatin1(name));
    // The default quit is queued with a zero timer, so it takes effect once the event loop runs,
    // after the closes above have been handled.
    if (programEnd)
        programEnd();
    else
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    return true;
}

// Registering again under the same name replaces the earlier handler.
void RegisterUnloadHandler(const QString& windowName, std::function<void()> handler) {
    if (handler)
        unloadHandlers().insert(windowName, std::move(handler));
    else
        unloadHandlers().remove(windowName);
}

void SetProgramEndHandler(std::function<void()> handler) {
    programEnd = std::move(handler);
}

// True while no query is set; otherwise whatever the query returns.
bool HasNotificationIcon() {
    return !notificationIconQuery || notificationIconQuery();
}

void SetNotificationIconQuery(std::function<bool()> query) {
    notificationIconQuery = std::move(query);
}

void SetHelpFile(const QString& path) {
    helpFile = path;
}

QString HelpFile() {
    return helpFile;
}

void SetHelpOpener(std::function<bool(const QUrl&)> opener) {
    helpOpener = std::move(opener);
}

void SetHelpPages(const QString& folder) {
    helpPages = folder;
}

// The built-in resource is registered only here, when it is first needed.
QString HelpPages() {
    if (!helpPages.isEmpty())
        return helpPages;
    registerHelpPages();
    return QStringLiteral(":/help");
}

QString HelpTopic(const QString& windowName) {
    static const QHash<QString, QString> topics = {
        {QStringLiteral("frm_Main"), QStringLiteral("jobs.html")},
        {QStringLiteral("frm_Add"), QStringLiteral("jobs.html")},
        {QStringLiteral("frm_Modify"), QStringLiteral("jobs.html")},
        {QStringLiteral("frm_Enter"), QStringLiteral("password.html")},
        {QStringLiteral("frm_pwdModify"), QStringLiteral("password.html")},
    };
    // Names not in the table, frm_About and frm_Tp among them, get the start page index.html.
    return topics.value(windowName, QStringLiteral("index.html"));
}

void ShowWindowHelp(const QString& windowName) {
    bool opened = false;
    // The help file is tried only when it names an existing regular file.
    if (!helpFile.isEmpty() && QFileInfo(helpFile).isFile()) {
        const QUrl url = QUrl::fromLocalFile(helpFile);
        // A desktop without a program for the file would take it and show nothing.
        opened = helpOpener ? helpOpener(url)
                            : DesktopHasHandler(helpFile) && QDesktopServices::openUrl(url);
    }
    // Falls back to the built-in help window, which returns null when the topic page is missing
    // from the pages folder.
    if (!opened)
        opened = frm_Help::ShowTopic(HelpPages(), HelpTopic(windowName)) != nullptr;
    if (!opened)
        ui::showMessage(QStringLiteral("无法打开帮助文件！"), ApplicationTitle(),
                        ui::MessageIcon::NoIcon, ui::MessageButtons::Ok);
}

} // namespace qv
