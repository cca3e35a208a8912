#include "backup/data/JobDatabase.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Start-up's database steps: locate the job database and compact it. A failure has been
    // shown to the user; start-up goes on regardless.
    qv::GetConnectionString();
    qv::CompactJobDatabase(qv::DatabasePath(), qv::DatabasePassword());
    return 0;
}
