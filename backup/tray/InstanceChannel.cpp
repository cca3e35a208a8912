/*
 * Lets a second start reach the running copy over a local socket whose name is derived from the
 * job database path. On the server side, each connection must send the single line "open".
 * Anything else, or more than 64 bytes without a newline, drops the connection. While holding,
 * valid requests wait in held_; otherwise answer() replies "icon" or "opened" and, for "opened",
 * emits openRequested. On the client side, ask() connects, sends the request and waits in a local
 * event loop until a reply, an error or its timer ends the wait.
 */
#include "backup/tray/InstanceChannel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <utility>

namespace qv {

namespace {

const QByteArray kOpen = QByteArrayLiteral("open");
const QByteArray kHasIcon = QByteArrayLiteral("icon");
const QByteArray kOpened = QByteArrayLiteral("opened");
// Longer lines are not ours: the connection is dropped.
constexpr qint64 kMaxLine = 64;

} // namespace

// The socket path is computed once; listen() and ask() both use it, so both sides agree as long as
// they start from the same database path.
InstanceChannel::InstanceChannel(const QString& databasePath, QObject* parent)
    : QObject(parent), path_(socketPathFor(databasePath)) {}

InstanceChannel::~InstanceChannel() {
    close();
}

QString InstanceChannel::socketPathFor(const QString& databasePath) {
    // When the platform gives no runtime folder, the temporary folder is used instead.
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    // Making the path absolute and clean lets different spellings of one database, such as
    // "./db.mdb" and "db.mdb", map to one socket name.
    const QString database = QDir::cleanPath(QFileInfo(databasePath).absoluteFilePath());
    // The first 16 hex digits of the SHA-1 keep 64 bits of the hash.
    const QByteArray id =
        QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QDir(runtime).filePath(QStringLiteral("quorvel-") + QString::fromLatin1(id) +
                                  QStringLiteral(".socket"));
}

bool InstanceChannel::listen(std::function<bool()> hasIcon) {
    // Calling listen() again drops the previous server and any held requests first.
    close();
    hasIcon_ = std::move(hasIcon);
    server_ = new QLocalServer(this);
    // Only this user may connect.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceChannel::onNewConnection);
    // The single-copy lock is ours, so a socket still there was left by a copy that was killed.
    QLocalServer::removeServer(path_);
    if (server_->listen(path_))
        return true;
    // On failure no server is kept, so isListening() reports false.
    delete server_;
    server_ = nullptr;
    return false;
}

bool InstanceChannel::isListening() const {
    return server_ && server_->isListening();
}

void InstanceChannel::close() {
    held_.clear();
    if (!server_)
        return;
    server_->close();
    delete server_;
    server_ = nullptr;
}

void InstanceChannel::onNewConnection() {
    // Takes every pending connection at once, because one newConnection signal can stand for
    // several clients.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // A socket deletes itself once its client disconnects; that is also the end of an answered
        // request.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Data that arrived before readyRead was connected would raise no further signal, so it is
        // read now.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void InstanceChannel::onReadyRead(QLocalSocket* socket) {
    // Without a full line the request waits for more data, unless it is already longer than any
    // valid line (65 bytes or more).
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxLine)
            socket->abort();
        return;
    }
    // The read is capped at 64 bytes, and trimmed() accepts "open\r\n" as well as "open\n".
    const QByteArray request = socket->readLine(kMaxLine + 1).trimmed();
    if (request != kOpen) {
        socket->abort();
        return;
    }
    if (holding_) {
        // The socket stays open. The QPointer turns null if the socket is deleted after its client
        // disconnects.
        held_.append(socket);
        return;
    }
    answer(socket);
}

void InstanceChannel::setHolding(bool holding) {
    if (holding_ == holding)
        return;
    holding_ = holding;
    // Deferring the answers to the next event loop turn lets the caller that ended holding finish
    // its own step first.
    if (!holding_ && !held_.isEmpty())
        QTimer::singleShot(0, this, &InstanceChannel::answerHeld);
}

void InstanceChannel::answerHeld() {
    // If holding started again before the deferred call ran, the held requests keep waiting.
    if (holding_)
        return;
    // held_ is emptied before answering, so the list being iterated cannot change underneath the
    // loop.
    const QList<QPointer<QLocalSocket>> held = std::exchange(held_, {});
    for (const QPointer<QLocalSocket>& socket : held) {
        // An asker that gave up meanwhile is gone; its request goes with it.
        if (socket && socket->state() == QLocalSocket::ConnectedState)
            answer(socket);
    }
}

void InstanceChannel::answer(QLocalSocket* socket) {
    // An empty hasIcon_ counts as having no icon, so the request is granted.
    const bool icon = hasIcon_ && hasIcon_();
    socket->write((icon ? kHasIcon : kOpened) + '\n');
    socket->flush();
    socket->disconnectFromServer();
    if (!icon)
        Q_EMIT openRequested();
}

InstanceChannel::Answer InstanceChannel::ask(int connectMs, int answerMs) const {
    // A negative answerMs (the default -1) reuses the connect limit.
    if (answerMs < 0)
        answerMs = connectMs;
    QLocalSocket socket;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool done = false;
    Answer answer = Answer::None;
    // Only the first outcome counts; a later timeout, reply or error changes nothing.
    const auto finish = [&](Answer a) {
        if (done)
            return;
        done = true;
        answer = a;
        loop.quit();
    };
    connect(&timer, &QTimer::timeout, &loop, [&] { finish(Answer::None); });
    connect(&socket, &QLocalSocket::connected, &loop, [&] {
        socket.write(kOpen + '\n');
        // Someone listens: a copy still starting answers once it is done.
        timer.start(answerMs);
    });
    const auto readReply = [&] {
        if (!socket.canReadLine())
            return false;
        const QByteArray reply = socket.readLine(kMaxLine + 1).trimmed();
        // Any other reply counts as no answer.
        finish(reply == kHasIcon  ? Answer::HasIcon
               : reply == kOpened ? Answer::Opened
                                  : Answer::None);
        return true;
    };
    connect(&socket, &QLocalSocket::readyRead, &loop, readReply);
    connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
        // The answer may have arrived together with the end of the connection.
        if (!readReply())
            finish(Answer::None);
    });
    socket.connectToServer(path_);
    // If connectToServer already ended the exchange, for example through an immediate error, done
    // is set and no loop runs.
    if (!done) {
        // The timer is already active when connected fired during connectToServer; otherwise
        // connectMs limits the connection attempt.
        if (!timer.isActive())
            timer.start(connectMs);
        loop.exec();
    }
    // Closes the connection whatever the outcome, before the local socket, timer and loop go out
    // of scope.
    socket.abort();
    return answer;
}

} // namespace qv
