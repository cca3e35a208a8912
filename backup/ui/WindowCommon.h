#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <functional>

class QWidget;

// What every window of the program shares: its colours, the exit procedure with the state value
// that tells the main window whether a close is a real exit, and the per-window help request.
namespace qv {

// 0 at start, 1 after a cancelled login, 2 after a successful one, 10 while the program exits.
extern qint16 ExitingFlag;
constexpr qint16 ExitingFlagCancelled = 1;
constexpr qint16 ExitingFlagLoggedIn = 2;
constexpr qint16 ExitingFlagExiting = 10;

// The title of a message that names none of its own.
QString ApplicationTitle();

// The program's icon (window and notification area) and the about window's picture.
QIcon ApplicationIcon();
QPixmap AboutPicture();

// The text without the spaces before and after it (other characters, tabs included, stay).
QString TrimBlanks(const QString& text);

// Colours the window and every control on it: the window, buttons, frames, check and option
// buttons light blue, labels transparent, grids in their own scheme. Returns true.
bool ApplyWindowColours(QWidget* window);

// The loaded top-level window of that name (its objectName), or nullptr.
QWidget* FindWindow(const QString& name);

// Sets ExitingFlag to 10, unloads the windows in their fixed order (about, add, login, main,
// modify, password, tray host), then ends the program. Returns true.
bool ExitProgram();

// A window that is not a plain top-level widget (the tray host with its icon) takes its place in
// the unload order through a handler; an empty handler removes it. Names: "frm_About", "frm_Add",
// "frm_Enter", "frm_Main", "frm_Modify", "frm_pwdModify", "frm_Tp".
void RegisterUnloadHandler(const QString& windowName, std::function<void()> handler);

// What ExitProgram does once every window is unloaded; by default the event loop is asked to
// quit (also when ExitProgram runs before the loop has started). Empty restores the default.
void SetProgramEndHandler(std::function<void()> handler);

// Whether the program shows its notification icon, as the tray host tells. Without one, the main
// window offers its own way to end the program. Until a host says otherwise there is an icon.
bool HasNotificationIcon();
// Empty restores the default.
void SetNotificationIconQuery(std::function<bool()> query);

// The help file, set at start-up by the tray host.
void SetHelpFile(const QString& path);
QString HelpFile();

// How the help file is opened; returns false when it could not be. The desktop's handler, when
// the desktop has one for the file's type, unless replaced; an empty opener restores it.
void SetHelpOpener(std::function<bool(const QUrl&)> opener);

// Where the program's own help window finds the pages the help file is built from: the pages
// built into the program unless set; an empty text restores them.
void SetHelpPages(const QString& folder);
QString HelpPages();

// The page of the help that tells about the named window.
QString HelpTopic(const QString& windowName);

// Opens the help for the named window: the help file with the desktop's handler, otherwise the
// same pages in the program's own help window at that window's topic; "无法打开帮助文件！" when
// neither can be opened.
void ShowWindowHelp(const QString& windowName);

} // namespace qv
