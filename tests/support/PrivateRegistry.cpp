/*
 * Redirects registry storage for a test by overriding environment variables, and offers two ways
 * to register a library. The constructor saves each variable's value and whether it was set,
 * points the store at a temporary folder and unsets both autostart variables; the destructor
 * restores them in reverse order. callRegistration registers in this process, while
 * runRegistrationTool runs qvregsvr from QV_PROGRAM_DIR.
 */
#include "PrivateRegistry.h"

#include "platform/com/Com.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace qv::test {

namespace {

// wasSet separates unset from set-but-empty, which qgetenv alone cannot, since both give an empty
// array.
void restore(const char* name, const QByteArray& value, bool wasSet) {
    if (wasSet)
        qputenv(name, value);
    else
        qunsetenv(name);
}

} // namespace

PrivateRegistry::Saved PrivateRegistry::save(const char* name) {
    return {name, qgetenv(name), qEnvironmentVariableIsSet(name)};
}

// Members are initialised in declaration order, so temp_ exists before folder() is used in the
// body, and each save happens before its variable changes.
PrivateRegistry::PrivateRegistry()
    : store_(save("QV_REGISTRY_DIR")), userAutostart_(save("QV_AUTOSTART_DIR")),
      systemAutostart_(save("QV_SYSTEM_AUTOSTART_DIR")) {
    qputenv("QV_REGISTRY_DIR", QFile::encodeName(folder()));
    // Unset, the autostart folders follow the store into the private folder; folders named by
    // the caller's environment would reach outside it.
    qunsetenv("QV_AUTOSTART_DIR");
    qunsetenv("QV_SYSTEM_AUTOSTART_DIR");
}

PrivateRegistry::~PrivateRegistry() {
    // Restores the variables in the reverse order of saving.
    for (const Saved* saved : {&systemAutostart_, &userAutostart_, &store_})
        restore(saved->name, saved->value, saved->wasSet);
}

qint32 callRegistration(const QString& library, bool unregister) {
    return qv::com::RegisterLibrary(library, unregister);
}

bool runRegistrationTool(const QString& library, bool unregister) {
    QProcess tool;
    QStringList args;
    if (unregister)
        args << QStringLiteral("/u");
    args << QStringLiteral("/s") << library;
    // systemEnvironment reads the environment at call time, so the tool inherits the private
    // QV_REGISTRY_DIR set here.
    tool.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    tool.start(qEnvironmentVariable("QV_PROGRAM_DIR") + QStringLiteral("/qvregsvr"), args);
    // Success needs the tool to finish within 60 seconds, end normally rather than by a signal,
    // and exit with code 0. A tool that fails to start fails waitForFinished.
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit &&
           tool.exitCode() == 0;
}

} // namespace qv::test
