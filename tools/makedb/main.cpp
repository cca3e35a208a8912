// Build tool: creates the shipped job database from its schema, only when none is there, so
// that a rebuild never touches the jobs of an existing database.
// Usage: qv_makedb <schema.sql> <database file> <password>

#include "platform/jet/Database.h"
#include "platform/jet/JetError.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: qv_makedb <schema.sql> <database file> <password>\n");
        return 2;
    }
    const QString database = args.at(2);
    if (QFileInfo::exists(database))
        return 0;
    try {
        qv::jet::Database::createFromSchemaFile(database, args.at(3), args.at(1));
    } catch (const qv::jet::JetError& e) {
        std::fprintf(stderr, "qv_makedb: %s\n", e.description().toLocal8Bit().constData());
        return 1;
    }
    std::printf("qv_makedb: created %s\n", QFile::encodeName(database).constData());
    return 0;
}
