#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The script setting and the message routine that each component library builds in. Every text
// a library shows is written in Simplified characters and passes through ShowMessage, which
// shows it in the script the library's caller chose.
namespace qv::script {

// The library's script setting: 1 shows texts in Traditional characters, every other value in
// Simplified ones. Set by each entry point from its caller's argument; 0 when the library loads.
// Hidden: each library (and each program that links the unit) has its own.
__attribute__((visibility("hidden"))) extern qint16 FontStyle;

// Message styles of ShowMessage.
constexpr qint16 kStyleError = 0;
constexpr qint16 kStyleWarning = 1;
constexpr qint16 kStyleInformation = 2;

// The text in the script that FontStyle asks for (Simplified when forceSimplified is true).
QString ConvertScript(const QString& text, bool forceSimplified = false);
// Through a new conversion object each.
QString ToSimplified(const QString& text);
QString ToTraditional(const QString& text);

// Shows one modal message through the dialog service. text (in/out) is trimmed, falls back to
// "错误！" / "错误原因：未知！" when empty and comes back as shown; a style outside 0..2 is shown
// as an error; an empty title becomes "提示"; text and title pass through ConvertScript. A question
// shows Yes and No with the question icon and returns the pressed button (6 Yes, 7 No); any
// other message shows OK with the style's icon and returns 0.
qint16 ShowMessage(QString& text, qint16 style = kStyleError, const QString& title = QString(),
                   bool question = false);

// As ShowMessage, for fixed words around a text the user gave (a path): `fixedText` holds "%1"
// where `verbatim` goes. Only the fixed words are trimmed and change script; `verbatim` is shown
// exactly as given (a path is never converted, and may name a folder that is spelled in either
// script).
qint16 ShowMessageWith(const QString& fixedText, const QString& verbatim,
                       qint16 style = kStyleError, const QString& title = QString(),
                       bool question = false);

// As ShowMessage, for a text that already holds strings the user gave (a path inside an engine's
// description): every occurrence of a string in `verbatim` is shown exactly as it stands (the
// longest where several start at one place); only the text around them changes script.
qint16 ShowMessageKeeping(QString& text, const QStringList& verbatim, qint16 style = kStyleError,
                          const QString& title = QString(), bool question = false);

// As ConvertScript, keeping every occurrence of a string in `verbatim` as it stands.
QString ConvertScriptKeeping(const QString& text, const QStringList& verbatim);

// The ways a message may spell the file `path`: as given, absolute and canonical, and the folder
// of each; for ShowMessageKeeping.
QStringList PathSpellings(const QString& path);

} // namespace qv::script
