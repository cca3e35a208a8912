#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace qv {

// The running copy listens on a local socket of the user's own; a second start asks it to open
// the backup settings. Without a notification icon that is the only way in, so the running copy
// opens them; with an icon it declines and the second start only tells the user.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    enum class Answer {
        None,    // nobody answered: no copy listens (yet)
        HasIcon, // the running copy has its icon; nothing was opened
        Opened,  // the running copy opened its backup settings
    };

    explicit InstanceChannel(const QString& databasePath, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // In the user's runtime folder, named from a short hash of the database path, so that the
    // name stays short whatever the folder is called.
    static QString socketPathFor(const QString& databasePath);
    QString socketPath() const { return path_; }

    // The running copy: takes over the socket name (a socket left by a killed copy included; the
    // caller holds the single-copy lock) and answers every request. `hasIcon` is asked per
    // request; without an icon the request is granted and openRequested() follows.
    bool listen(std::function<bool()> hasIcon);
    bool isListening() const;
    void close();

    // While the running copy is still starting, requests are held: the answer (and the opening
    // of the settings) waits until its start-up is done, so that a second start made meanwhile
    // is neither refused nor told too early. Held requests are answered on the next turn of
    // the event loop after holding ends; close() drops them, and their askers find no answer.
    void setHolding(bool holding);

    // A second start: asks the running copy. Connecting may take at most `connectMs`; once
    // connected, the answer may take `answerMs` (a copy still starting answers when it is done;
    // default: `connectMs`). Runs a local event loop, so a copy listening in this same thread
    // answers too.
    Answer ask(int connectMs, int answerMs = -1) const;

Q_SIGNALS:
    void openRequested();

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket* socket);
    void answer(QLocalSocket* socket);
    void answerHeld();

    QString path_;
    QLocalServer* server_ = nullptr;
    std::function<bool()> hasIcon_;
    bool holding_ = false;
    QList<QPointer<QLocalSocket>> held_;
};

} // namespace qv
